#include "ops/trim.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "core/options.h"
#include "core/sequence.h"
#include "engine/run.h"
#include "ops/input_routes.h"
#include "match/matchers.h"
#include "ops/match_checks.h"

namespace tolp_internal {

namespace {

const std::string kNoAdapterLabel = "NO_ADAPTER";

// Keeps s[start, end) (end clamped to the string) in place: the string
// keeps its buffer, which the reader refills for the next block, where a
// copy of the range would allocate one as long as the read for every read.
void keep_range(std::string& s, uint64_t start, uint64_t end) {
  if (end < s.size()) s.resize(end);
  s.erase(0, start);
}

}  // namespace

void trim_read(tolp::Read& read, uint64_t start, uint64_t end) {
  if (start > end) throw std::runtime_error("trim_read start greater than end");
  // A FASTA read has no quality to cut along with its bases.
  const bool has_quality = !read.quality.empty();
  if (start > read.sequence.size() || (has_quality && start > read.quality.size()))
    throw std::out_of_range("trim_read start past the end of the read");
  keep_range(read.sequence, start, end);
  if (has_quality) keep_range(read.quality, start, end);
}

size_t first_matching_adapter(const std::vector<std::string>& adapters,
                              const std::string& sequence, int max_distance) {
  for (size_t j = 0; j < adapters.size(); ++j)
    if (within_limit(tolp_hm_starts(adapters[j], sequence, max_distance, 0).distance,
                     max_distance))
      return j;
  return adapters.size();
}

LabelCounts trim_adapters(const std::vector<std::string>& input,
                          const std::vector<std::string>& output,
                          const std::vector<std::string>& adapters, int max_distance,
                          bool discard_untrimmed, int threads) {
  if (input.empty() || output.size() != input.size())
    throw ArgumentError("input and output must be character vectors of the same length > 0");
  check_adapters(adapters);
  check_max_distance(max_distance);
  LabelCounter counter(threads > 1);
  BlockKernel kernel = [&](const KernelRange& range) {
    CountMap& counts = counter.local();
    std::vector<uint32_t> ids;
    output_ids(range.routes, output, ids);
    for (size_t j = range.from; j < range.to; ++j) {
      tolp::Read& first = range.read(0, j);
      const size_t a = first_matching_adapter(adapters, first.sequence, max_distance);
      if (a == adapters.size()) {
        ++counts[kNoAdapterLabel];
        if (discard_untrimmed) continue;
      } else {
        // The match covers exactly the adapter's length at the read's start.
        trim_read(first, adapters[a].size(), first.sequence.size());
        ++counts[adapters[a]];
      }
      route_batch(range, ids, j);
    }
  };
  tolp_internal::run_operation(input, named_outputs("output", output), kernel, std::max(1, threads),
                        config_from_options(false, 0));
  return counter.combined();
}

}  // namespace tolp_internal
