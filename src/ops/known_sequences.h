// Where an over-represented sequence may come from: Illumina's adapter and
// primer oligos, named as FastQC names them, and a few more.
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
// there is no signal). FastQC's names come first, so they win ties.
const std::vector<KnownSequence>& known_sequences();

// A stretch shared with a known sequence or its reverse complement (the
// read taken from its first base) names it as a possible source when it
// is longer than this, with at most one mismatch (FastQC's rule); a read shorter than this must lie wholly
// inside the known sequence, and a read of exactly this length names none.
constexpr size_t kSourceMatchLength = 20;

// The known sequence sharing the longest such stretch with `sequence`
// (the first in table order on a tie), as FastQC writes it: "name (P% over
// Lbp)", P the share of matching bases in the stretch rounded down; "" for
// none.
std::string possible_source(std::string_view sequence);

}  // namespace tolp_internal

#endif
