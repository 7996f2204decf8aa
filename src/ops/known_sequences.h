// Where an over-represented sequence may come from: a short table of the
// adapter and primer sequences that most often show up in Illumina reads,
// and the k-mers by which adapter content is measured.
#ifndef TOLP_OPS_KNOWN_SEQUENCES_H
#define TOLP_OPS_KNOWN_SEQUENCES_H

#include <string>
#include <string_view>
#include <vector>

namespace tolp_internal {

struct KnownSequence {
  const char* name;
  const char* sequence;
  // What a read runs into after a short insert at its 3' end: the
  // adapters that adapter detection looks for and names.
  bool read_through_adapter = false;
};

// Illumina adapters and primers as they are read (5' to 3'), plus runs of
// A and G (poly-A tails, and the G that two-colour instruments call where
// there is no signal).
const std::vector<KnownSequence>& known_sequences();

// Shortest exact stretch shared with a known sequence, in either
// orientation, that names it as a possible source; a read shorter than
// this must lie wholly inside the known sequence.
constexpr size_t kSourceMatchLength = 20;

// Name of the known sequence sharing the longest such stretch with
// `sequence` (the first in table order on a tie), or "" for none.
std::string possible_source(std::string_view sequence);

}  // namespace tolp_internal

#endif
