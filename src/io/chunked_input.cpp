#include "io/chunked_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/errors.h"

namespace tolp_internal {

ChunkedInput::ChunkedInput(FileDescriptor file, size_t chunk, const std::string& head)
    : file_(std::move(file)),
      chunk_(std::max(chunk, head.size())),
      buffer_(new unsigned char[kHistory + chunk_]),
      capacity_(kHistory + chunk_),
      end_(head.size()),
      uncounted_head_(head.size()) {
  if (!head.empty()) std::memcpy(buffer_.get(), head.data(), head.size());
}

void ChunkedInput::unconsume(size_t n) {
  if (n > std::min(begin_, kHistory)) throw std::logic_error("ChunkedInput: gave back too much");
  begin_ -= n;
}

bool ChunkedInput::ensure(size_t n) {
  if (uncounted_head_ > 0) {
    bytes_read_.fetch_add(uncounted_head_, std::memory_order_relaxed);
    uncounted_head_ = 0;
  }
  while (size() < n) {
    if (at_end_) return false;
    // Room for a whole chunk after the unread bytes: slide them (and the
    // history before them) to the front, or grow when they fill the buffer.
    const size_t keep_from = begin_ - std::min(begin_, kHistory);
    const size_t wanted = std::max(n - size(), chunk_);
    if (capacity_ - end_ < wanted) {
      if (keep_from > 0) {
        std::memmove(buffer_.get(), buffer_.get() + keep_from, end_ - keep_from);
        begin_ -= keep_from;
        end_ -= keep_from;
      }
      // Doubling keeps a long header or a batch of members from being
      // copied over and over as it grows.
      if (capacity_ - end_ < wanted) {
        const size_t grown = std::max(end_ + wanted, 2 * capacity_);
        std::unique_ptr<unsigned char[]> larger(new unsigned char[grown]);
        std::memcpy(larger.get(), buffer_.get(), end_);
        buffer_ = std::move(larger);
        capacity_ = grown;
      }
    }
    const long got =
        read_some(file_.get(), reinterpret_cast<char*>(buffer_.get() + end_), capacity_ - end_);
    // The file is not known here: the reader that owns the input names it.
    if (got < 0) throw OpenError(std::strerror(errno));
    if (got == 0) at_end_ = true;
    end_ += static_cast<size_t>(got);
    bytes_read_.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
  }
  return true;
}

}  // namespace tolp_internal
