#include "ops/preprocess_complexity.h"

namespace tolp_internal {

bool is_low_complexity(const char* seq, size_t length, double min_share) {
  if (min_share <= 0 || length < 2) return false;
  size_t changes = 0;
  for (size_t i = 0; i + 1 < length; ++i) changes += ((seq[i] ^ seq[i + 1]) & 0xDF) != 0;
  // A quotient rather than changes < min_share * (length - 1), so that a
  // share given in decimals compares as written: 3 changes over 10 is not
  // below 0.3.
  return static_cast<double>(changes) / static_cast<double>(length - 1) < min_share;
}

}  // namespace tolp_internal
