/*
 * Keeps the counted sequences that pass a share of the reads, sorts them, and only then looks up a
 * possible source for the rows left.
 */
#include "ops/overrepresented.h"

#include <algorithm>

#include "ops/known_sequences.h"

namespace tolp_internal {

std::vector<OverrepresentedRow> overrepresented_rows(const CountedSequences& counted) {
  std::vector<OverrepresentedRow> rows;
  const SequenceTable& sequences = counted.sequences;
  // Of 5,000 reads, a count of 5 is skipped (5,000 <= 5,000) and a count of 6 is kept (6,000 >
  // 5,000).
  for (size_t e = 0; e < sequences.size(); ++e) {
    // More than 0.1 % of the reads, compared in integers.
    if (sequences.count(e) * 1000 <= counted.reads) continue;
    rows.push_back({std::string(sequences.sequence(e)), sequences.count(e),
                    100.0 * static_cast<double>(sequences.count(e)) /
                        static_cast<double>(counted.reads),
                    ""});
  }
  std::sort(rows.begin(), rows.end(), [](const OverrepresentedRow& a, const OverrepresentedRow& b) {
    return a.count != b.count ? a.count > b.count : a.sequence < b.sequence;
  });
  for (OverrepresentedRow& row : rows) row.source = possible_source(row.sequence);
  return rows;
}

}  // namespace tolp_internal
