#include "io/plain_writer.h"

#include <stdexcept>

namespace tolp_internal {

PlainWriter::PlainWriter(const std::string& path) : fd_(open_for_writing(path)) {
  if (!fd_.is_open()) throw std::runtime_error("Failed to open " + path);
  buffer_.reserve(kBufferSize);
}

PlainWriter::~PlainWriter() {
  if (!fd_.is_open()) return;
  drain();
  fd_.close();
}

bool PlainWriter::drain() {
  const bool ok = write_all(fd_.get(), buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

void PlainWriter::write(const char* data, size_t length) {
  if (!fd_.is_open()) throw std::runtime_error("write failed");
  if (buffer_.size() + length > kBufferSize) {
    if (!drain()) throw std::runtime_error("write failed");
    if (length >= kBufferSize) {
      if (!write_all(fd_.get(), data, length)) throw std::runtime_error("write failed");
      return;
    }
  }
  buffer_.append(data, length);
}

void PlainWriter::writeLine(const std::string& line) {
  write(line.data(), line.size());
  write("\n", 1);
}

void PlainWriter::flush() {
  if (!fd_.is_open()) return;
  if (!drain()) throw std::runtime_error("flush failed");
}

void PlainWriter::close() {
  if (!fd_.is_open()) return;
  flush();
  fd_.close();
}

}  // namespace tolp_internal
