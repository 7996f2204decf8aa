#include "ops/adapter_consensus.h"

#include <algorithm>
#include <array>

#include "ops/base_codes.h"

namespace tolp_internal {

Consensus consensus_of(const std::vector<std::string_view>& tails, size_t max_length) {
  // Votes are gathered tail by tail, each read once from its start, and
  // judged position by position afterwards.
  std::vector<std::array<size_t, kNotABase + 1>> votes(max_length);
  // Tails of each length; those of max_length or more all at max_length.
  std::vector<size_t> ending_at(max_length + 1);
  for (std::string_view tail : tails) {
    const size_t length = std::min(tail.size(), max_length);
    for (size_t position = 0; position < length; ++position)
      ++votes[position][code_of(tail[position])];
    ++ending_at[length];
  }
  Consensus consensus;
  const size_t min_depth = std::max(kMinConsensusDepth, (tails.size() + 1) / 2);
  size_t depth = tails.size();
  for (size_t position = 0; position < max_length; ++position) {
    depth -= ending_at[position];
    if (depth < min_depth) return consensus;
    const auto& here = votes[position];
    const auto majority = std::max_element(here.begin(), here.begin() + kNotABase);
    if (static_cast<double>(*majority) < kMinMajorityShare * static_cast<double>(depth)) {
      consensus.end = ConsensusEnd::disagreement;
      return consensus;
    }
    consensus.bases.push_back("ACGT"[majority - here.begin()]);
  }
  consensus.end = ConsensusEnd::limit;
  return consensus;
}

}  // namespace tolp_internal
