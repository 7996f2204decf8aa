#include "ops/summary.h"

#include <algorithm>
#include <stdexcept>

#include "core/options.h"
#include "core/sequence.h"
#include "engine/run.h"
#include "ops/overlap.h"
#include "ops/per_thread.h"

namespace {

using tolp_internal::Accum;
using tolp_internal::Histogram;
using tolp_internal::PerThread;
using Pairs = std::vector<std::pair<std::string, tolp::Read>>;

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
  return overlap > 0 ? len1 + len2 - overlap : 0;
}

tolp_internal::EndTables combined_tables(const PerThread<Accum>& accums) {
  Accum total;
  accums.for_each([&total](const Accum& part) { total.add(part); });
  return tolp_internal::end_tables(total);
}

}  // namespace

tolp_internal::SummaryResult rcpp_tolp_summary(const std::vector<std::string>& input,
                                               bool phred33, int min_overlap,
                                               double max_mismatch_rate,
                                               unsigned long long max_reads, int threads) {
  using namespace tolp_internal;
  if (input.empty() || input.size() > 2)
    throw std::runtime_error("input must contain 1 or 2 fastq files");
  const bool per_thread = threads > 1;
  const int offset = phred33 ? 33 : 64;
  PerThread<Accum> r1_accums(per_thread);
  PerThread<Accum> r2_accums(per_thread);
  PerThread<Histogram> insert_sizes(per_thread);
  const bool paired = input.size() == 2;
  tolp::Kernel kernel;
  if (!paired) {
    kernel = [&r1_accums, offset](std::vector<tolp::Read> batch, unsigned long long) {
      if (batch.size() != 1)
        throw std::runtime_error("rcpp_tolp_summary(single-end): expected batches of size 1");
      r1_accums.local().add_read(batch[0], offset);
      return Pairs();
    };
  } else {
    kernel = [&, offset](std::vector<tolp::Read> batch, unsigned long long) {
      if (batch.size() != 2)
        throw std::runtime_error("rcpp_tolp_summary(paired-end): expected batches of size 2");
      r1_accums.local().add_read(batch[0], offset);
      r2_accums.local().add_read(batch[1], offset);
      const int insert = estimate_insert_size(batch[0], batch[1], min_overlap, max_mismatch_rate);
      if (insert > 0) ++insert_sizes.local()[insert];
      return Pairs();
    };
  }
  tolp_run(input, kernel, std::max(1, threads), config_from_options(false, max_reads));

  SummaryResult result;
  result.ends.push_back(combined_tables(r1_accums));
  if (paired) {
    result.ends.push_back(combined_tables(r2_accums));
    Histogram total;
    insert_sizes.for_each([&total](const Histogram& part) { add_histogram(total, part); });
    result.insert_size = sorted_counts(total);
  }
  return result;
}

tolp_internal::SummaryResult rcpp_tolp_summary(const std::vector<std::string>& input,
                                               bool phred33, int min_overlap,
                                               double max_mismatch_rate, int threads) {
  return rcpp_tolp_summary(input, phred33, min_overlap, max_mismatch_rate, 0, threads);
}
