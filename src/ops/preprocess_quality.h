// Quality trimming of read ends, the running-sum rule of BWA and cutadapt:
// from an end inwards, add (cutoff - score) per base and cut where that
// sum peaked, stopping once it turns negative. A stretch of good bases
// therefore outweighs an earlier bad one, so a dip inside a read is kept
// while a run of low bases at an end goes.
#ifndef TOLP_OPS_PREPROCESS_QUALITY_H
#define TOLP_OPS_PREPROCESS_QUALITY_H

#include <cstddef>

namespace tolp_internal {

// Scores are quality bytes minus 33. A cutoff of 0 or less trims nothing.

// The first base kept by 5' trimming of quality[0, length).
size_t quality_start(const char* quality, size_t length, int cutoff);

// One past the last base kept by 3' trimming of quality[0, length).
size_t quality_stop(const char* quality, size_t length, int cutoff);

}  // namespace tolp_internal

#endif
