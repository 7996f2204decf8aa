// Quality-control summary of one input (single-end) or two (a pair): the
// tables of each read end and, for pairs, the insert sizes estimated from
// the overlap of the mates. Nothing is written.
#ifndef TOLP_OPS_SUMMARY_H
#define TOLP_OPS_SUMMARY_H

#include <string>
#include <vector>

#include "engine/block_kernel.h"
#include "ops/summary_accum.h"

namespace tolp_internal {

struct SummaryResult {
  std::vector<EndTables> ends;  // R1, then R2 for pairs
  CountRows insert_size;        // pairs only; sorted by insert size
};

}  // namespace tolp_internal

// `phred33`: the reads' qualities are Phred+33, as the inputs are read
// (converted from Phred+64 when the quality encoding finds or says so);
// else the inputs' bytes are read unconverted and taken as Phred+64.
// With `check_pairs`, a pair is checked as mates (ops/mate_check.h).
// `also_count`, when set, sees every range of the same pass, so that other
// tables are counted without reading the input again.
tolp_internal::SummaryResult run_tolp_summary(const std::vector<std::string>& input,
                                               bool phred33, int min_overlap,
                                               double max_mismatch_rate,
                                               unsigned long long max_reads, int threads,
                                               bool check_pairs = false,
                                               const tolp_internal::BlockKernel& also_count = {});
tolp_internal::SummaryResult run_tolp_summary(const std::vector<std::string>& input,
                                               bool phred33, int min_overlap,
                                               double max_mismatch_rate, int threads);

#endif
