// Adapter trimming: the first adapter found at the very start of a batch's
// first read is cut off; batches without one may be dropped.
#ifndef TOLP_OPS_TRIM_H
#define TOLP_OPS_TRIM_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/read.h"
#include "ops/label_counts.h"

namespace tolp_internal {

// Keeps bases [start, end) of the read, and as much quality from `start`
// as fits them. Throws "trim_read start greater than end" when start >
// end, and std::out_of_range when the quality is shorter than `start`.
void trim_read(tolp::Read& read, uint64_t start, uint64_t end);

// Index of the first adapter that matches the start of `sequence` within
// `max_distance` substitutions, or adapters.size() when none does.
size_t first_matching_adapter(const std::vector<std::string>& adapters,
                              const std::string& sequence, int max_distance);

// Runs the trim from `input` to `output` and returns batches per adapter,
// "NO_ADAPTER" for the rest, whether or not those were discarded.
LabelCounts trim_adapters(const std::vector<std::string>& input,
                          const std::vector<std::string>& output,
                          const std::vector<std::string>& adapters, int max_distance,
                          bool discard_untrimmed, int threads);

}  // namespace tolp_internal

#endif
