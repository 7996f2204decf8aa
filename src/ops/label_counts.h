// Counts of batches per label (barcode, adapter, NO_MATCH, ...), kept per
// worker thread during a run and combined on the calling thread afterwards.
#ifndef TOLP_OPS_LABEL_COUNTS_H
#define TOLP_OPS_LABEL_COUNTS_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ops/per_thread.h"

namespace tolp_internal {

struct LabelCount {
  std::string label;
  uint64_t count;
};

// One row per label that occurred, by count descending, then label
// ascending (byte order), so the table does not depend on hashing or on
// how the batches were spread over threads.
using LabelCounts = std::vector<LabelCount>;

using CountMap = std::unordered_map<std::string, uint64_t>;

// One map per thread when the run is parallel, a single map otherwise.
// Kernels call local() and touch only the map they get back.
class LabelCounter {
 public:
  explicit LabelCounter(bool per_thread) : maps_(per_thread) {}

  CountMap& local() { return maps_.local(); }

  // Call after the run, when no worker touches the maps any more.
  LabelCounts combined() const;

 private:
  PerThread<CountMap> maps_;
};

}  // namespace tolp_internal

#endif
