// The reads of one container block of the parallel engine, gathered by the
// route stage across routed blocks, in write order. A routed block that
// gives the output many reads is pointed into and kept alive until the
// container block is encoded, so the route stage copies nothing; the few
// reads of a block that gives the output few are copied, so that an output
// that fills slowly (one of many demultiplexed outputs) holds no more than
// a few routed blocks in memory.
#ifndef TOLP_ENGINE_GATHERED_READS_H
#define TOLP_ENGINE_GATHERED_READS_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/read_pointers.h"
#include "engine/read_buffer.h"
#include "engine/routed_block.h"

namespace tolp_internal {

class GatheredReads {
 public:
  // A block that gives an output at least 1/kHeldShare of a container
  // block's reads is pointed into; one giving fewer is copied from.
  static constexpr size_t kHeldShare = 4;

  explicit GatheredReads(size_t blocksize) : blocksize_(blocksize) {}

  size_t size() const { return reads_.size(); }
  bool empty() const { return reads_.empty(); }
  bool full() const { return reads_.size() >= blocksize_; }
  const ReadPointers& reads() const { return reads_; }

  // Adds reads of `from`, all that `source` gives this output, starting at
  // `first`, until the block is full; returns how many it took.
  size_t add(const std::shared_ptr<const RoutedBlock>& source, const ReadPointers& from,
             size_t first) {
    const size_t count = std::min(from.size() - first, blocksize_ - reads_.size());
    if (from.size() * kHeldShare >= blocksize_) {
      if (sources_.empty() || sources_.back() != source) sources_.push_back(source);
      reads_.insert(reads_.end(), from.begin() + first, from.begin() + first + count);
    } else {
      copies_.reserve(blocksize_);
      for (size_t i = first; i < first + count; ++i) reads_.push_back(&copies_.push_copy(*from[i]));
    }
    return count;
  }

  // Empties the block; the copies keep their capacity.
  void clear() {
    reads_.clear();
    sources_.clear();
    copies_.clear();
  }

 private:
  size_t blocksize_;
  ReadPointers reads_;
  std::vector<std::shared_ptr<const RoutedBlock>> sources_;
  ReadBuffer copies_;
};

}  // namespace tolp_internal

#endif
