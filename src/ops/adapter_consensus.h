// The sequence that many reads share from a common starting point, base by
// base: how adapter detection turns read tails that begin where an adapter
// begins into the adapter itself.
#ifndef TOLP_OPS_ADAPTER_CONSENSUS_H
#define TOLP_OPS_ADAPTER_CONSENSUS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolp_internal {

// A position is judged only while at least this many tails reach it, and
// at least half of all tails: past that the longest few tails alone would
// decide, and a miscall or an unusual molecule among them would become
// part of the adapter.
constexpr size_t kMinConsensusDepth = 10;
// The majority base must be at least this share of the tails reaching the
// position (an N counts as a vote against): an adapter read with the
// instrument's usual error rate keeps well above it, while the bases that
// follow a short adapter (an index of another sample, filler, the
// instrument's noise) fall well below it.
constexpr double kMinMajorityShare = 0.7;

enum class ConsensusEnd {
  depth,         // too few tails reach the next position
  disagreement,  // the tails there disagree
  limit,         // the consensus reached the length asked for
};

struct Consensus {
  std::string bases;  // A, C, G, T
  ConsensusEnd end = ConsensusEnd::depth;
};

// The majority base of `tails` position by position from their first base,
// for at most `max_length` positions, ending at the first position that the
// rules above reject. Bases count in either case; any byte other than A, C,
// G, T is a vote for no base.
Consensus consensus_of(const std::vector<std::string_view>& tails, size_t max_length);

}  // namespace tolp_internal

#endif
