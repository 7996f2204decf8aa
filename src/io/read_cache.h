// Reads taken from an input before they were asked for (a look at its
// first records), handed out ahead of the input's next reads, so no read
// is taken twice and a pipe or standard input works as well as a file. A
// fault met while taking them is kept and thrown once the reads before it
// are out: the input fails at the same record, with the same message, as
// without the look.
#ifndef TOLP_IO_READ_CACHE_H
#define TOLP_IO_READ_CACHE_H

#include <cstddef>
#include <exception>
#include <vector>

#include "core/read.h"
#include "io/reader.h"

namespace tolp_internal {

// Moves every read of `from` to the end of `to`; `from` ends empty.
void append_moved(std::vector<tolp::Read>& to, std::vector<tolp::Read>& from);

class ReadCache {
 public:
  // Takes up to `n` more reads of `input` and returns how many came: fewer
  // once the input has ended or failed (the failure is kept, and thrown by
  // serve at every call once the reads before it are out); after that, the
  // input is not asked again.
  size_t take(IReader& input, size_t n);
  // For a look that finds a fault of its own in the reads taken (the
  // reads from the faulty one on must already be cut off).
  void fail(std::exception_ptr failure) { failure_ = failure; }

  // The reads taken and not yet handed out (all of them until serve runs).
  std::vector<tolp::Read>& reads() { return cache_; }
  const std::vector<tolp::Read>& reads() const { return cache_; }
  bool drained() const { return next_ == cache_.size(); }

  // Replaces `reads` with up to `n` reads: the cached ones first, then
  // those `more(reads, k)` reads from the input, as IReader::read_block
  // does; an input seen to end is not asked again.
  template <typename More>
  void serve(std::vector<tolp::Read>& reads, size_t n, More more) {
    if (drained() && !failure_) {
      if (ended_)
        reads.clear();
      else
        more(reads, n);
      return;
    }
    const size_t taken = hand_out(reads, n);
    if (taken == n || ended_) return;
    std::vector<tolp::Read> rest;
    try {
      more(rest, n - taken);
    } catch (...) {
      append_moved(reads, rest);
      throw;
    }
    append_moved(reads, rest);
  }

 private:
  // Copies up to `n` cached reads into `reads` and returns how many; throws
  // the kept failure when the cache runs dry before `n`.
  size_t hand_out(std::vector<tolp::Read>& reads, size_t n);

  std::vector<tolp::Read> cache_;
  size_t next_ = 0;             // first read of cache_ not yet handed out
  bool ended_ = false;          // the input ended: not asked again
  std::exception_ptr failure_;  // what stopped taking, thrown after the reads before it
};

}  // namespace tolp_internal

#endif
