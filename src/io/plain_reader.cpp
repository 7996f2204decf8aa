#include "io/plain_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tolp_internal {

PlainReader::PlainReader(const std::string& path)
    : path_(path), fd_(open_for_reading(path)), buffer_(new char[kBufferSize]) {
  if (!fd_.is_open()) throw std::runtime_error("plain open failed: " + path);
}

bool PlainReader::refill() {
  if (at_end_) return false;
  const long got = read_some(fd_.get(), buffer_.get(), kBufferSize);
  if (got < 0)
    throw std::runtime_error("plain read failed: " + path_ + ": " + std::strerror(errno));
  position_ = 0;
  filled_ = static_cast<size_t>(got);
  if (got == 0) at_end_ = true;
  return got > 0;
}

size_t PlainReader::read(char* buffer, size_t length) {
  size_t delivered = 0;
  while (delivered < length) {
    if (position_ == filled_ && !refill()) break;
    const size_t take = std::min(filled_ - position_, length - delivered);
    std::memcpy(buffer + delivered, buffer_.get() + position_, take);
    position_ += take;
    delivered += take;
  }
  return delivered;
}

bool PlainReader::readLine(std::string& line) {
  line.clear();
  bool extracted = false;
  for (;;) {
    if (position_ == filled_ && !refill()) return extracted;
    const char* start = buffer_.get() + position_;
    const size_t available = filled_ - position_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    if (newline == nullptr) {
      line.append(start, available);
      position_ = filled_;
      extracted = true;
      continue;
    }
    line.append(start, static_cast<size_t>(newline - start));
    position_ += static_cast<size_t>(newline - start) + 1;
    return true;
  }
}

}  // namespace tolp_internal
