/*
 * Gathers small writes in buffer_ and passes them to file_ when the next would exceed kBufferSize,
 * or on flush or close.
 */
#include "io/plain_writer.h"

namespace tolp_internal {

PlainWriter::PlainWriter(const std::string& path) : file_(path, "Failed to open ") {
  buffer_.reserve(kBufferSize);
}

void PlainWriter::drain(const char* failure) {
  // Emptied whether or not the write succeeds.
  struct Clear {
    std::string& buffer;
    ~Clear() { buffer.clear(); }
  } clear{buffer_};
  file_.write(buffer_.data(), buffer_.size(), failure);
}

void PlainWriter::write(const char* data, size_t length) {
  // With 65,000 bytes held, 600 more would make 65,600, over 65,536, so the held bytes go first,
  // keeping the order.
  if (buffer_.size() + length > kBufferSize) {
    drain("write failed");
    if (length >= kBufferSize) {
      file_.write(data, length, "write failed");
      return;
    }
  }
  buffer_.append(data, length);
}

void PlainWriter::write_line(const std::string& line) {
  write(line.data(), line.size());
  write("\n", 1);
}

void PlainWriter::flush() {
  if (!file_.is_open()) return;
  drain("flush failed");
}

void PlainWriter::close() {
  // A failed write has closed the file already, so closing again stays silent.
  if (!file_.is_open()) return;
  flush();
  file_.close("close failed");
}

}  // namespace tolp_internal
