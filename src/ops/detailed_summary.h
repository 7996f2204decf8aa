// The summary and its detail (ops/summary_detail.h, with the figures about
// whole sequences) counted in one pass over the input, so that every read
// is decoded and parsed once: with gzip input, decoding alone keeps one
// thread per input busy for about half of a parallel run.
#ifndef TOLP_OPS_DETAILED_SUMMARY_H
#define TOLP_OPS_DETAILED_SUMMARY_H

#include <string>
#include <vector>

#include "ops/summary.h"
#include "ops/summary_detail.h"

namespace tolp_internal {

struct DetailedSummary {
  SummaryResult summary;
  SummaryDetail detail;
};

}  // namespace tolp_internal

// Arguments as for run_tolp_summary; the tables are those of
// run_tolp_summary and run_tolp_summary_detail_sequences.
tolp_internal::DetailedSummary run_tolp_detailed_summary(const std::vector<std::string>& input,
                                                         bool phred33, int min_overlap,
                                                         double max_mismatch_rate,
                                                         unsigned long long max_reads,
                                                         int threads, bool check_pairs);

#endif
