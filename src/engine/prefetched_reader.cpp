#include "engine/prefetched_reader.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace tolp_internal {

namespace {

void append_moved(std::vector<tolp::Read>& to, std::vector<tolp::Read>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  from.clear();
}

}  // namespace

size_t PrefetchedReader::prefetch(size_t n) {
  if (ended_ || n == 0) return 0;
  std::vector<tolp::Read> piece;
  try {
    input_->read_block(piece, n);
  } catch (...) {
    failure_ = std::current_exception();
  }
  const size_t got = piece.size();
  if (got < n) ended_ = true;
  append_moved(cache_, piece);
  return got;
}

void PrefetchedReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  if (next_ == cache_.size() && !failure_) {
    // An input that prefetching saw end is not asked again.
    if (ended_)
      reads.clear();
    else
      input_->read_block(reads, n);
    return;
  }
  const size_t taken = std::min(n, cache_.size() - next_);
  reads.resize(taken);
  std::move(cache_.begin() + static_cast<std::ptrdiff_t>(next_),
            cache_.begin() + static_cast<std::ptrdiff_t>(next_ + taken), reads.begin());
  next_ += taken;
  if (next_ == cache_.size()) {
    // Drained: its memory goes back now, not when the run ends.
    std::vector<tolp::Read>().swap(cache_);
    next_ = 0;
  }
  if (taken == n) return;
  if (failure_) {
    const std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
  if (ended_) return;
  std::vector<tolp::Read> rest;
  try {
    input_->read_block(rest, n - taken);
  } catch (...) {
    append_moved(reads, rest);
    throw;
  }
  append_moved(reads, rest);
}

void PrefetchedReader::check_drained() const {
  if (next_ < cache_.size())
    throw std::logic_error("Internal error: bytes asked of a reader that holds prefetched reads");
}

size_t PrefetchedReader::read(char* buffer, size_t length) {
  check_drained();
  return input_->read(buffer, length);
}

bool PrefetchedReader::read_line(std::string& line) {
  check_drained();
  return input_->read_line(line);
}

}  // namespace tolp_internal
