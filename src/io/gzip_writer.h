// gzip-compressed FASTQ output: one member written through zlib's gz file
// interface, with a sync-flush point after every `buffer_size` bytes of text
// so that a reader can decode everything up to the last full chunk.
#ifndef TOLP_IO_GZIP_WRITER_H
#define TOLP_IO_GZIP_WRITER_H

#include <string>

#include "io/stream_handles.h"
#include "io/writer.h"

namespace tolp_internal {

class GzipWriter : public IWriter {
 public:
  // Opens with mode "wb<level>"; throws "Failed to open " + path.
  GzipWriter(const std::string& path, int level, size_t buffer_size);
  ~GzipWriter() override;

  void write(const char* data, size_t length) override;
  void writeLine(const std::string& line) override;
  void flush() override;
  // The member is finished by gzclose; a failure there (a full disk, say)
  // throws "gzclose failed" rather than leaving a cut file behind a
  // successful run.
  void close() override;

 private:
  GzFile file_;
  std::string buffer_;
  size_t chunk_size_;
};

}  // namespace tolp_internal

#endif
