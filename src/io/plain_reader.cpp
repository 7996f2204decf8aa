#include "io/plain_reader.h"

#include <cerrno>

#include "core/errors.h"

namespace tolp_internal {

PlainReader::PlainReader(const std::string& path, bool parallel_parse)
    : WindowedReader(path, parallel_parse),
      path_(path),
      fd_(open_for_reading_or_throw(path, "plain open failed: " + path)),
      buffer_(new char[kBufferSize]) {
  window_.data = buffer_.get();
}

bool PlainReader::refill() {
  if (at_end_) return false;
  const long got = read_some(fd_.get(), buffer_.get(), kBufferSize);
  if (got < 0) {
    const int error = errno;
    throw OpenError(with_reason("plain read failed: " + path_, error), path_);
  }
  window_.position = 0;
  window_.filled = static_cast<size_t>(got);
  consumed_.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
  if (got == 0) at_end_ = true;
  return got > 0;
}

}  // namespace tolp_internal
