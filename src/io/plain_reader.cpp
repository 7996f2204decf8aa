/*
 * Fills one buffer from a descriptor and publishes each fill through window_: first the peeked
 * head, if there is one, then whatever read_some returns until it gives zero.
 */
#include "io/plain_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/errors.h"

namespace tolp_internal {

PlainReader::PlainReader(const std::string& path, bool parallel_parse)
    : PlainReader(path, PeekedFile{open_for_reading_or_throw(path, "plain open failed: " + path), {}},
                  parallel_parse) {}

PlainReader::PlainReader(const std::string& path, PeekedFile peeked, bool parallel_parse)
    : WindowedReader(path, parallel_parse),
      path_(path),
      fd_(std::move(peeked.file)),
      buffer_(new char[std::max(kBufferSize, peeked.head.size())]),
      head_size_(peeked.head.size()) {
  window_.data = buffer_.get();
  // Fits because the buffer is sized to the larger of kBufferSize and the head.
  std::memcpy(buffer_.get(), peeked.head.data(), head_size_);
}

bool PlainReader::refill() {
  if (head_size_ > 0) {
    window_.position = 0;
    window_.filled = head_size_;
    consumed_.fetch_add(head_size_, std::memory_order_relaxed);
    head_size_ = 0;
    return true;
  }
  if (at_end_) return false;
  const long got = read_some(fd_.get(), buffer_.get(), kBufferSize);
  if (got < 0) {
    // Saved first, since building the message may change errno.
    const int error = errno;
    throw OpenError(with_reason("plain read failed: " + path_, error), path_);
  }
  window_.position = 0;
  window_.filled = static_cast<size_t>(got);
  consumed_.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
  // Remembered so that a terminal or pipe is not read again after reporting its end.
  if (got == 0) at_end_ = true;
  return got > 0;
}

}  // namespace tolp_internal
