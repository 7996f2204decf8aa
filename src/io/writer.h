// Byte and line sink for FASTQ text.
#ifndef TOLP_IO_WRITER_H
#define TOLP_IO_WRITER_H

#include <cstddef>
#include <string>

namespace tolp_internal {

class IWriter {
 public:
  virtual ~IWriter() = default;
  virtual void write(const char* data, size_t length) = 0;
  // write(line) then write("\n"), both through the virtual write.
  virtual void write_line(const std::string& line) = 0;
  virtual void flush() = 0;
  // Appends bytes already in this writer's format (encode_fastq_block),
  // after ending whatever the writer itself had started. Plain text needs
  // nothing more than write.
  virtual void write_encoded(const char* data, size_t length) { write(data, length); }
  // True while output remains that only a further flush would push out.
  virtual bool has_pending() const { return false; }
  // Flushes and closes; later calls do nothing. The output keeps a
  // temporary name until commit.
  virtual void close() = 0;
  // After close, once the whole run has succeeded: the output takes its
  // final name (see OutputFile).
  virtual void commit() {}
  // For a failed run: closes without reporting and removes what this
  // writer made; never throws.
  virtual void discard() noexcept {
    try {
      close();
    } catch (...) {
    }
  }
};

}  // namespace tolp_internal

#endif
