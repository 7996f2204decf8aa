// Low-complexity reads, as fastp judges them: the share of bases that
// differ from the base after them. A run of one base scores 0, runs of a
// few bases each (AAAACCCC...) score low, random sequence about 0.75.
#ifndef TOLP_OPS_PREPROCESS_COMPLEXITY_H
#define TOLP_OPS_PREPROCESS_COMPLEXITY_H

#include <cstddef>

namespace tolp_internal {

// Whether seq[0, length) has a share of base changes (bases i, of the
// length - 1 that have a next base, with seq[i] != seq[i + 1] in any
// case) below `min_share`. A read of fewer than two bases has no next
// base to judge and is never low; a min_share of 0 or less judges nothing.
bool is_low_complexity(const char* seq, size_t length, double min_share);

}  // namespace tolp_internal

#endif
