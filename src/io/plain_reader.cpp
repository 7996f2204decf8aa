#include "io/plain_reader.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tolp_internal {

PlainReader::PlainReader(const std::string& path, bool parallel_parse)
    : WindowedReader(path, parallel_parse),
      path_(path),
      fd_(open_for_reading(path)),
      buffer_(new char[kBufferSize]) {
  if (!fd_.is_open()) throw std::runtime_error("plain open failed: " + path);
  window_.data = buffer_.get();
}

bool PlainReader::refill() {
  if (at_end_) return false;
  const long got = read_some(fd_.get(), buffer_.get(), kBufferSize);
  if (got < 0)
    throw std::runtime_error("plain read failed: " + path_ + ": " + std::strerror(errno));
  window_.position = 0;
  window_.filled = static_cast<size_t>(got);
  if (got == 0) at_end_ = true;
  return got > 0;
}

}  // namespace tolp_internal
