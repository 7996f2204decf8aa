#include "ops/position_groups.h"

#include <numeric>

namespace tolp_internal {

namespace {

// Positions FastQC never groups.
constexpr size_t kSinglePositions = 9;
// Reads up to this length have no groups at all.
constexpr size_t kUngroupedLength = 75;
// Widths that the grouped part (from position 10) may span.
constexpr size_t kWidthsPerRead = 65;

// The width after `width` in 1, 2, 5, 10, 20, 50, ...
size_t next_width(size_t width) {
  size_t decade = 1;
  while (width >= 10 * decade) decade *= 10;
  const size_t digit = width / decade;
  return digit == 1 ? 2 * decade : digit == 2 ? 5 * decade : 10 * decade;
}

}  // namespace

size_t fastqc_group_width(size_t longest) {
  if (longest <= kUngroupedLength) return 1;
  size_t width = 2;
  while (longest - kSinglePositions > kWidthsPerRead * width) width = next_width(width);
  return width;
}

size_t nesting_bin_width(size_t longest) {
  if (longest <= kExactPositions) return 1;
  // Later widths are multiples of `width` or of the one after it (2 x 10^k
  // is followed by 5 x 10^k), so their common divisor is a divisor of both.
  const size_t width = fastqc_group_width(longest);
  return std::gcd(width, next_width(width));
}

std::vector<PositionSpan> fastqc_groups(size_t longest) {
  std::vector<PositionSpan> groups;
  const size_t width = fastqc_group_width(longest);
  for (size_t p = 1; p <= std::min(longest, kSinglePositions); ++p) groups.push_back({p, p});
  for (size_t first = kSinglePositions + 1; first <= longest;) {
    const size_t last = std::min((first / width + 1) * width - 1, longest);
    groups.push_back({first, last});
    first = last + 1;
  }
  return groups;
}

std::vector<PositionSpan> position_groups(size_t longest) {
  if (longest > kExactPositions) return fastqc_groups(longest);
  std::vector<PositionSpan> groups;
  for (size_t p = 1; p <= longest; ++p) groups.push_back({p, p});
  return groups;
}

}  // namespace tolp_internal
