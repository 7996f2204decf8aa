// Poly-G tails: two-colour instruments read "no signal" as G, so a read
// that runs past its fragment ends in a run of G with the odd other base.
#ifndef TOLP_OPS_PREPROCESS_POLY_G_H
#define TOLP_OPS_PREPROCESS_POLY_G_H

#include <cstddef>

namespace tolp_internal {

// The shortest poly-G tail worth cutting.
constexpr size_t kMinPolyGLength = 10;

// Length of the poly-G tail of seq[0, length) to cut: the longest tail that
// starts with G (any case) and holds at most floor(tail length / 8) other
// bases, when it is at least kMinPolyGLength long; else 0.
size_t poly_g_tail(const char* seq, size_t length);

}  // namespace tolp_internal

#endif
