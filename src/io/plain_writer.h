// Uncompressed output file, created or truncated at construction and
// written through a 64 KiB buffer.
#ifndef TOLP_IO_PLAIN_WRITER_H
#define TOLP_IO_PLAIN_WRITER_H

#include <string>

#include "io/file_descriptor.h"
#include "io/writer.h"

namespace tolp_internal {

class PlainWriter : public IWriter {
 public:
  // Throws "Failed to open " + path when the file cannot be created.
  explicit PlainWriter(const std::string& path);
  ~PlainWriter() override;

  void write(const char* data, size_t length) override;
  void writeLine(const std::string& line) override;
  void flush() override;
  void close() override;

 private:
  // Hands the buffer to the file; false on a write error.
  bool drain();

  static constexpr size_t kBufferSize = 65536;
  FileDescriptor fd_;
  std::string buffer_;
};

}  // namespace tolp_internal

#endif
