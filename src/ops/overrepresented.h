// Over-represented sequences of one read end: tracked sequences (counted
// as for duplication) that make up more than a thousandth of the reads,
// each with a possible source from the table of known sequences.
#ifndef TOLP_OPS_OVERREPRESENTED_H
#define TOLP_OPS_OVERREPRESENTED_H

#include <cstdint>
#include <string>
#include <vector>

#include "ops/duplication.h"

namespace tolp_internal {

struct OverrepresentedRow {
  std::string sequence;
  uint64_t count;
  double percent;      // of the reads
  std::string source;  // "" when no known sequence matches
};

// Most frequent first; equal counts by sequence.
std::vector<OverrepresentedRow> overrepresented_rows(const CountedSequences& counted);

}  // namespace tolp_internal

#endif
