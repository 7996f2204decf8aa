#include "io/read_cache.h"

#include <algorithm>
#include <iterator>

#include "core/reused_string.h"

namespace tolp_internal {

void append_moved(std::vector<tolp::Read>& to, std::vector<tolp::Read>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  from.clear();
}

size_t ReadCache::take(IReader& input, size_t n) {
  if (ended_ || failure_ || n == 0) return 0;
  std::vector<tolp::Read> piece;
  try {
    input.read_block(piece, n);
  } catch (...) {
    failure_ = std::current_exception();
  }
  const size_t got = piece.size();
  if (got < n && !failure_) ended_ = true;
  append_moved(cache_, piece);
  return got;
}

size_t ReadCache::hand_out(std::vector<tolp::Read>& reads, size_t n) {
  const size_t taken = std::min(n, cache_.size() - next_);
  // Copied, not moved: the caller's strings keep their capacity, as a
  // recycled block's do when an input fills it.
  reads.resize(taken);
  for (size_t i = 0; i < taken; ++i) copy_read_reused(reads[i], cache_[next_ + i]);
  next_ += taken;
  if (next_ == cache_.size()) {
    // Drained: its memory goes back now, not when the input ends.
    std::vector<tolp::Read>().swap(cache_);
    next_ = 0;
  }
  // Thrown again at every later call, as a failed reader repeats its
  // failure.
  if (taken < n && failure_) std::rethrow_exception(failure_);
  return taken;
}

}  // namespace tolp_internal
