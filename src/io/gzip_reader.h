// gzip-compressed FASTQ input (zlib's gz file interface), decoded through a
// 64 KiB buffer. Several members in a row read as their concatenation.
#ifndef TOLP_IO_GZIP_READER_H
#define TOLP_IO_GZIP_READER_H

#include <memory>
#include <string>

#include "io/buffered_window.h"
#include "io/reader.h"
#include "io/stream_handles.h"

namespace tolp_internal {

class GzipReader : public IReader {
 public:
  // Checks the gzip signature first, so a missing or foreign file reports
  // that rather than an open failure.
  explicit GzipReader(const std::string& path);

  size_t read(char* buffer, size_t length) override;
  bool readLine(std::string& line) override;

 private:
  // False at a clean end of the input. Corrupt data and a stream cut short
  // throw "gzip read failed: ", and keep throwing, so a damaged file never
  // passes for a shorter complete one.
  bool refill();

  std::string path_;
  std::unique_ptr<char[]> buffer_;
  BufferedWindow window_;
  GzFile file_;
  std::string failure_;
};

}  // namespace tolp_internal

#endif
