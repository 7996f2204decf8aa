// Which positions of a read end share a row of the per-position tables.
// Up to kExactPositions (the longest read of the end) every position has a
// row of its own; beyond, positions are grouped as FastQC groups them:
// positions 1 to 9 alone, then groups of one width, aligned to multiples of
// it, the first starting at 10 and the last ending at the longest read.
// The width grows with the longest read, which is known only at the end, so
// the counts are kept in bins of a width that every later width is a
// multiple of (binned_positions.h) and summed into groups at the end.
#ifndef TOLP_OPS_POSITION_GROUPS_H
#define TOLP_OPS_POSITION_GROUPS_H

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tolp_internal {

// Positions counted one by one: per thread and read end the summary keeps
// about 2 KB per position (a counter for every byte value), so exact tables
// for reads up to 1,000 bases cost about 2 MB, and longer reads bring only
// FastQC's few dozen groups.
constexpr size_t kExactPositions = 1000;

// FastQC's group width for a longest read: 1 up to 75 bases; beyond, the
// first of 2, 5, 10, 20, 50, 100, ... that keeps (longest - 9) within 65
// widths.
size_t fastqc_group_width(size_t longest);

// The width of the bins kept beyond kExactPositions while the longest read
// so far is `longest`: a divisor of the group width of every longest read
// from `longest` on, so that bins never straddle a final group. 1 up to
// kExactPositions.
size_t nesting_bin_width(size_t longest);

struct PositionSpan {
  size_t first;  // 1-based
  size_t last;   // 1-based, inclusive
};

// FastQC's groups for reads up to `longest` bases.
std::vector<PositionSpan> fastqc_groups(size_t longest);

// The rows of a table for reads up to `longest` bases: one per position up
// to kExactPositions, FastQC's groups beyond.
std::vector<PositionSpan> position_groups(size_t longest);

// Whether some row of a table covers more than one position: only such
// tables carry the last position of each row (`position_end`).
template <class Row>
bool spans_positions(const std::vector<Row>& rows) {
  return std::any_of(rows.begin(), rows.end(),
                     [](const Row& row) { return row.position_end != row.position; });
}

}  // namespace tolp_internal

#endif
