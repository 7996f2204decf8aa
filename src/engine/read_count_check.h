// A look a run takes at how many records each of its inputs gave, after
// the last block and before any output is committed: a check that throws
// fails the run, whose outputs are then removed like those of any failed
// run. Only runs whose inputs are read side by side take one.
#ifndef TOLP_ENGINE_READ_COUNT_CHECK_H
#define TOLP_ENGINE_READ_COUNT_CHECK_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace tolp_internal {

// records[k] is what input k gave the run, never more than its max_reads.
using ReadCountCheck = std::function<void(const std::vector<uint64_t>& records)>;

// The counts as a check sees them: both engines may read past max_reads
// (a piece or a block), but the run only processes that many.
inline std::vector<uint64_t> counts_within_max_reads(std::vector<uint64_t> counts,
                                                     uint64_t max_reads) {
  if (max_reads != 0)
    for (uint64_t& count : counts) count = std::min(count, max_reads);
  return counts;
}

}  // namespace tolp_internal

#endif
