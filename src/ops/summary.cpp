/*
 * Counts the reads of one or two FASTQ inputs and returns tables for each end, with a histogram of
 * insert sizes for pairs. The kernel adds to the tallies that PerThread::local() hands it, and
 * these parts are summed only after run_operation_on_mates has returned. The input count is
 * checked first, since it decides whether a second end exists.
 */
#include "ops/summary.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "core/options.h"
#include "core/path_format.h"
#include "core/sequence.h"
#include "engine/run.h"
#include "engine/run_inputs.h"
#include "ops/mate_check.h"
#include "ops/overlap.h"
#include "ops/per_thread.h"

namespace {

using tolp_internal::Accum;
using tolp_internal::Histogram;
using tolp_internal::PerThread;

// Insert size of a pair from the overlap of R1's end with the start of
// R2's reverse complement; 0 when the mates do not overlap.
int estimate_insert_size(const tolp::Read& r1, const tolp::Read& r2, int min_overlap,
                         double max_mismatch_rate) {
  if (r1.sequence.empty() || r2.sequence.empty()) return 0;
  const std::string s2 = tolp::reverse_complement(r2.sequence);
  const int len1 = static_cast<int>(r1.sequence.size());
  const int len2 = static_cast<int>(s2.size());
  int mismatches = 0;
  const int overlap = tolp_internal::find_overlap(r1.sequence.data(), len1, s2.data(), len2,
                                                  min_overlap, max_mismatch_rate, mismatches,
                                                  false);
  // Bases in the overlap are read by both mates and count once: two reads of 100 bases that
  // overlap by 30 give 170.
  return overlap > 0 ? len1 + len2 - overlap : 0;
}

tolp_internal::EndTables combined_tables(const PerThread<Accum>& accums) {
  Accum total;
  accums.for_each([&total](const Accum& part) { total.add(part); });
  return tolp_internal::end_tables(total);
}

}  // namespace

tolp_internal::SummaryResult run_tolp_summary(const std::vector<std::string>& input,
                                               bool phred33, int min_overlap,
                                               double max_mismatch_rate,
                                               unsigned long long max_reads, int threads,
                                               bool check_pairs,
                                               const tolp_internal::BlockKernel& also_count) {
  using namespace tolp_internal;
  if (input.empty() || input.size() > 2)
    throw tolp_internal::ArgumentError("input must contain 1 or 2 fastq files");
  require_qualities(input, "the quality summary");
  const bool per_thread = threads > 1;
  const int offset = phred33 ? 33 : 64;
  PerThread<Accum> r1_accums(per_thread);
  PerThread<Accum> r2_accums(per_thread);
  PerThread<Histogram> insert_sizes(per_thread);
  const bool paired = input.size() == 2;
  // Apart from offset, the kernel holds references to locals of this function, so it must not be
  // kept beyond this call.
  BlockKernel kernel = [&, offset](const KernelRange& range) {
    // Checked before any read is fetched, because the paired branch reads from input 1.
    if (range.inputs() != input.size())
      throw std::runtime_error(paired
                                   ? "rcpp_tolp_summary(paired-end): expected batches of size 2"
                                   : "rcpp_tolp_summary(single-end): expected batches of size 1");
    // An optional second kernel sees the same range, before the counting here.
    if (also_count) also_count(range);
    Accum& r1 = r1_accums.local();
    if (!paired) {
      for (size_t j = range.from; j < range.to; ++j) r1.add_read(range.read(0, j), offset);
      return;
    }
    Accum& r2 = r2_accums.local();
    Histogram& inserts = insert_sizes.local();
    for (size_t j = range.from; j < range.to; ++j) {
      const tolp::Read& read1 = range.read(0, j);
      const tolp::Read& read2 = range.read(1, j);
      r1.add_read(read1, offset);
      r2.add_read(read2, offset);
      const int insert = estimate_insert_size(read1, read2, min_overlap, max_mismatch_rate);
      // Pairs without an overlap return 0 and are left out, so the histogram covers only pairs
      // whose mates overlap.
      if (insert > 0) inserts.add(insert);
    }
  };
  // This and the encoding scope below are named locals so that they live through the run; an
  // unnamed temporary would be destroyed before it started.
  const QualitiesNeeded needs_qualities("the quality summary");
  // Phred+64 is taken from the bytes here, so its inputs are read as they
  // are, not converted to Phred+33 on the way.
  const QualityEncodingScope unconverted(phred33 ? quality_encoding_option()
                                                 : QualityEncoding::phred33);
  // Zero or negative thread counts run as one, in line with per_thread, which is set only above
  // one.
  run_operation_on_mates(input, {}, kernel, std::max(1, threads),
                         config_from_options(false, max_reads), check_pairs);

  SummaryResult result;
  // R1 comes first and R2 second; for a single input ends has one element and insert_size is not
  // assigned.
  result.ends.push_back(combined_tables(r1_accums));
  if (paired) {
    result.ends.push_back(combined_tables(r2_accums));
    Histogram total;
    insert_sizes.for_each([&total](const Histogram& part) { total.add(part); });
    result.insert_size = total.rows();
  }
  return result;
}

tolp_internal::SummaryResult run_tolp_summary(const std::vector<std::string>& input,
                                               bool phred33, int min_overlap,
                                               double max_mismatch_rate, int threads) {
  // The 0 is max_reads; check_pairs and also_count take their default arguments.
  return run_tolp_summary(input, phred33, min_overlap, max_mismatch_rate, 0, threads);
}
