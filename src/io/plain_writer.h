// Uncompressed output file written through a 64 KiB buffer; see
// OutputFile for when it takes its final name.
#ifndef TOLP_IO_PLAIN_WRITER_H
#define TOLP_IO_PLAIN_WRITER_H

#include <string>

#include "io/output_file.h"
#include "io/writer.h"

namespace tolp_internal {

class PlainWriter : public IWriter {
 public:
  // Throws "Failed to open " + path + ": " + reason.
  explicit PlainWriter(const std::string& path);

  // Failures throw "write failed: " + path + ": " + reason.
  void write(const char* data, size_t length) override;
  void write_line(const std::string& line) override;
  void flush() override;
  void close() override;
  void commit() override { file_.commit(); }
  void discard() noexcept override { file_.discard(); }

 private:
  // Hands the buffer to the file.
  void drain(const char* failure);

  static constexpr size_t kBufferSize = 65536;
  OutputFile file_;
  std::string buffer_;
};

}  // namespace tolp_internal

#endif
