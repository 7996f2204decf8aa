#include "ops/preprocess_poly_g.h"

namespace tolp_internal {

size_t poly_g_tail(const char* seq, size_t length) {
  // Other bases only accumulate as the tail grows, so once there are more
  // than even the whole read would allow, no longer tail can qualify.
  const size_t most_others = length / 8;
  size_t others = 0;
  size_t longest = 0;
  for (size_t tail = 1; tail <= length; ++tail) {
    if ((seq[length - tail] & 0xDF) != 'G') {
      if (++others > most_others) break;
    } else if (others <= tail / 8) {
      longest = tail;
    }
  }
  return longest >= kMinPolyGLength ? longest : 0;
}

}  // namespace tolp_internal
