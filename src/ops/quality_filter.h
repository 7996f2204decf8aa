// Quality filtering: a batch (one read per input, e.g. a pair) is copied
// to the outputs only when every read in it has a good enough quality
// string, so paired outputs stay in step.
#ifndef TOLP_OPS_QUALITY_FILTER_H
#define TOLP_OPS_QUALITY_FILTER_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/read.h"
#include "engine/block_kernel.h"
#include "ops/per_thread.h"

namespace tolp_internal {

struct QualityThresholds {
  double min_mean_quality;  // a read whose mean score is below this fails
  int max_low_q_bases;      // a read with more low bases than this fails
  int low_q_threshold;      // scores below this are low
};

// Whether one quality string (Phred+33) passes; an empty one never does.
bool quality_passes(const std::string& quality, const QualityThresholds& thresholds);

// Records (one read per input) that one run kept and dropped.
struct FilterCounts {
  uint64_t kept = 0;
  uint64_t dropped = 0;
};

// The kernel: every read of the batch to its output, or nothing; adds
// what it kept and dropped to `counts` when given.
BlockKernel quality_filter_kernel(const std::vector<std::string>& output,
                                  const QualityThresholds& thresholds,
                                  PerThread<FilterCounts>* counts = nullptr);

// The argument checks quality_filter runs first; each failure throws
// std::runtime_error with its message.
void check_quality_filter_arguments(const std::vector<std::string>& input,
                                    const std::vector<std::string>& output,
                                    double min_mean_quality, int max_low_q_bases,
                                    int low_q_threshold);

// The operation: checks its arguments, runs the kernel and counts. With
// `check_pairs`, several inputs are checked as mates (ops/mate_check.h).
FilterCounts quality_filter(const std::vector<std::string>& input,
                            const std::vector<std::string>& output, double min_mean_quality,
                            int max_low_q_bases, int low_q_threshold, int threads,
                            bool check_pairs = false);

}  // namespace tolp_internal

#endif
