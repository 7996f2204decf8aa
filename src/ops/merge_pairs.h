// Paired-end merging: a pair whose R1 end overlaps the start of the
// (normally reverse-complemented) R2 becomes one read whose overlapping
// part is a per-position consensus of the mates.
#ifndef TOLP_OPS_MERGE_PAIRS_H
#define TOLP_OPS_MERGE_PAIRS_H

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/read.h"

namespace tolp_internal {

// How a position of the overlap is decided; the codes are the published ones.
enum class ConsensusMode { max = 0, mean = 1, r1 = 2, r2 = 3 };

// The mode for a name in any case; throws for any other name.
ConsensusMode parse_consensus_mode(const std::string& name);

// Merge statistics of one thread. The sums are of whole numbers, exact in
// a double, so any split of the pairs over threads adds up to the same
// totals. Mismatch rates are fractions, whose floating sum would depend on
// the order of addition: they are kept as mismatch totals per overlap
// length and divided only when the run is summarised.
struct MergeStats {
  uint64_t merged = 0;
  uint64_t unmerged = 0;
  double sum_insert_size = 0;
  double sum_insert_size_sq = 0;
  double sum_overlap = 0;
  std::unordered_map<int, uint64_t> mismatches_by_overlap;  // overlap length -> mismatches

  // Sum over merged pairs of mismatches / overlap, added in order of
  // overlap length.
  double sum_mismatch_rate() const;

  void add(const MergeStats& other);
  void add_merged(uint64_t insert_size, int overlap, int mismatches);
};

// The result of a merge run; an empty optional stands for "not defined"
// (no merged pair, or one only for the standard deviation).
struct MergeSummary {
  double merged_reads;
  double unmerged_reads;
  std::optional<double> mean_insert_size;
  std::optional<double> sd_insert_size;  // population form
  std::optional<double> mean_overlap;
  std::optional<double> mean_mismatch_rate;
};

MergeSummary summarize_merge(const MergeStats& stats);

// R1 merged with R2 as oriented for the overlap search (s2, q2), given an
// overlap of `overlap` bases. Without flanks only the overlap is kept.
tolp::Read merge_mates(const tolp::Read& r1, const std::string& s2, const std::string& q2,
                       int overlap, ConsensusMode mode, bool include_flanks);

}  // namespace tolp_internal

tolp_internal::MergeSummary run_tolp_merge_pairs(
    const std::vector<std::string>& input, const std::string& output_merged,
    const std::vector<std::string>& output_unmerged, int min_overlap, double max_mismatch_rate,
    const std::string& consensus_mode, bool include_flanks, bool reverse_complement_r2,
    int threads, bool check_pairs = false);

#endif
