// Uncompressed input file, read through a 64 KiB buffer.
#ifndef TOLP_IO_PLAIN_READER_H
#define TOLP_IO_PLAIN_READER_H

#include <memory>
#include <string>

#include "io/buffered_window.h"
#include "io/file_descriptor.h"
#include "io/reader.h"

namespace tolp_internal {

class PlainReader : public IReader {
 public:
  // Throws "plain open failed: " + path when the file cannot be opened.
  explicit PlainReader(const std::string& path);

  size_t read(char* buffer, size_t length) override;
  bool readLine(std::string& line) override;

 private:
  // Refills the buffer; false at the end of the file. A read error of the
  // file throws instead of passing for the end, so lost reads never look
  // like a complete input.
  bool refill();

  static constexpr size_t kBufferSize = 65536;
  std::string path_;
  FileDescriptor fd_;
  std::unique_ptr<char[]> buffer_;
  BufferedWindow window_;
  bool at_end_ = false;
};

}  // namespace tolp_internal

#endif
