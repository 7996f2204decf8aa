/*
 * Bins reads by mean score, merges such bins and lists the filled ones.
 */
#include "ops/per_sequence_quality.h"

namespace tolp_internal {

void SequenceQualityAccum::add_read(std::string_view quality, int offset) {
  uint64_t sum = 0;
  for (char byte : quality) sum += static_cast<uint64_t>(detail_score(byte, offset));
  // The integer division there rounds down: scores 30, 30 and 31 sum to 91 and count under 30.
  add_score_sum(sum, quality.size());
}

void SequenceQualityAccum::add(const SequenceQualityAccum& other) {
  for (size_t q = 0; q < reads.size(); ++q) reads[q] += other.reads[q];
}

std::vector<SequenceQualityRow> per_sequence_quality_rows(const SequenceQualityAccum& accum) {
  std::vector<SequenceQualityRow> rows;
  // The index is the score, so rows come out ascending.
  for (size_t q = 0; q < accum.reads.size(); ++q)
    if (accum.reads[q] != 0) rows.push_back({static_cast<int>(q), accum.reads[q]});
  return rows;
}

}  // namespace tolp_internal
