/*
 * Nests run_tolp_summary inside summary_detail_pass: the pass supplies a block kernel, the summary
 * run takes it as its last argument, and the two results come back in one struct.
 */
#include "ops/detailed_summary.h"

#include <utility>

#include "core/errors.h"

tolp_internal::DetailedSummary run_tolp_detailed_summary(const std::vector<std::string>& input,
                                                         bool phred33, int min_overlap,
                                                         double max_mismatch_rate,
                                                         unsigned long long max_reads,
                                                         int threads, bool check_pairs) {
  using namespace tolp_internal;
  // Checked before input.size() is handed on as the number of inputs.
  if (input.empty() || input.size() > 2)
    throw ArgumentError("input must contain 1 or 2 fastq files");
  DetailedSummary result;
  result.detail = summary_detail_pass(
      input.size(), phred33, threads, true, [&](BlockKernel detail_kernel) {
        // Written through a reference to the local result, so this must run before
        // summary_detail_pass returns.
        result.summary = run_tolp_summary(input, phred33, min_overlap, max_mismatch_rate,
                                          max_reads, threads, check_pairs, detail_kernel);
      });
  return result;
}
