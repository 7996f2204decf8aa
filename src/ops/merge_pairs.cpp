/*
 * Joins read pairs by checking the arguments, then running a kernel over ranges of pairs and
 * summing its statistics. For each pair, merge_pair lays read 2 against read 1, asks find_overlap
 * for the overlap length and has merge_mates build the joined read, while a pair without an
 * overlap is counted and can be routed to the unmerged outputs. Each thread adds to its own
 * MergeStats; these are added together only after the run has returned, and summarize_merge then
 * turns the totals into means.
 */
#include "ops/merge_pairs.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/errors.h"
#include "core/options.h"
#include "core/path_format.h"
#include "core/sequence.h"
#include "engine/run.h"
#include "engine/run_inputs.h"
#include "ops/input_routes.h"
#include "ops/mate_check.h"
#include "ops/overlap.h"
#include "ops/per_thread.h"

namespace tolp_internal {

namespace {


// Appends the consensus of one overlap position. Quality bytes compare by
// byte value; averaging bytes equals averaging scores (same offset).
void append_consensus(char b1, char c1, char b2, char c2, ConsensusMode mode, std::string& seq,
                      std::string& qual) {
  // Through unsigned char, so that bytes above 127 would not turn negative and compare as the
  // lowest qualities.
  const unsigned q1 = static_cast<unsigned char>(c1);
  const unsigned q2 = static_cast<unsigned char>(c2);
  switch (mode) {
    case ConsensusMode::r1:
      seq += b1;
      qual += c1;
      return;
    case ConsensusMode::r2:
      seq += b2;
      qual += c2;
      return;
    case ConsensusMode::mean:
      // Read 2's base is taken only when the bases differ and its quality is strictly higher, so a
      // tie keeps read 1's. The quality is averaged even then: bytes 70 and 73 give (70 + 73 + 1)
      // / 2 = 72.
      seq += (b1 != b2 && q1 < q2) ? b2 : b1;
      qual += static_cast<char>((q1 + q2 + 1) / 2);  // halves round up
      return;
    case ConsensusMode::max:
      // Mates that agree keep the higher of their qualities. Mates that disagree give the base
      // with the higher quality together with that quality, and read 1 wins a tie.
      if (b1 == b2) {
        seq += b1;
        qual += static_cast<char>(std::max(q1, q2));
      } else if (q2 > q1) {
        seq += b2;
        qual += c2;
      } else {
        seq += b1;
        qual += c1;
      }
      return;
  }
}

// The run's arguments after checking, shared read-only by all kernel calls. The output paths are
// kept because the kernel looks up its output ids by them.
struct MergeParams {
  std::string output_merged;
  std::vector<std::string> output_unmerged;
  int min_overlap;
  double max_mismatch_rate;
  ConsensusMode mode;
  bool include_flanks;
  bool reverse_complement_r2;
};

// Merges one pair when its mates overlap: returns whether they did, with
// the merged read in `merged`. `s2` and `q2` are scratch for read 2 as it
// lies against read 1.
bool merge_pair(const tolp::Read& r1, const tolp::Read& r2, const MergeParams& params,
                MergeStats& stats, std::string& s2, std::string& q2, tolp::Read& merged) {
  // merge_mates indexes the qualities by positions in the sequence, so unequal lengths must be
  // stopped before it runs.
  if (r1.quality.size() != r1.sequence.size() || r2.quality.size() != r2.sequence.size())
    throw std::runtime_error("read sequence and quality lengths differ");
  if (params.reverse_complement_r2) {
    // Into the scratch strings, which keep their buffers from pair to pair.
    s2.assign(r2.sequence.rbegin(), r2.sequence.rend());
    for (char& base : s2) base = tolp::complement(base);
    // Qualities are reversed along with the bases, so each one stays with its base.
    q2.assign(r2.quality.rbegin(), r2.quality.rend());
  } else {
    s2 = r2.sequence;
    q2 = r2.quality;
  }
  const int len1 = static_cast<int>(r1.sequence.size());
  const int len2 = static_cast<int>(s2.size());
  int mismatches = 0;
  // The final argument counts an N as a mismatch even against another N, so stretches of N cannot
  // pass for an overlap.
  const int overlap = find_overlap(r1.sequence.data(), len1, s2.data(), len2, params.min_overlap,
                                   params.max_mismatch_rate, mismatches, true);
  // Zero covers both reads too short to try and reads whose every tried length failed;
  // `mismatches` differs between the two (0 or -1) and is not used here.
  if (overlap == 0) {
    ++stats.unmerged;
    return false;
  }
  merged = merge_mates(r1, s2, q2, overlap, params.mode, params.include_flanks);
  // The insert size is the span of both mates with the overlap counted once: 150 + 150 bases
  // overlapping by 50 give 250. It is the same when the flanks are left out of the merged read.
  stats.add_merged(static_cast<uint64_t>(len1) + static_cast<uint64_t>(len2) -
                       static_cast<uint64_t>(overlap),
                   overlap, mismatches);
  return true;
}

}  // namespace

ConsensusMode parse_consensus_mode(const std::string& name) {
  std::string lower = name;
  // Only ASCII letters are folded, so the result does not depend on the locale.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "max") return ConsensusMode::max;
  if (lower == "mean") return ConsensusMode::mean;
  if (lower == "r1") return ConsensusMode::r1;
  if (lower == "r2") return ConsensusMode::r2;
  throw ArgumentError("consensus_mode must be one of ('max','mean','r1','r2')");
}

void MergeStats::add(const MergeStats& other) {
  merged += other.merged;
  unmerged += other.unmerged;
  sum_insert_size += other.sum_insert_size;
  sum_insert_size_sq += other.sum_insert_size_sq;
  sum_overlap += other.sum_overlap;
  // An overlap length not yet in this map starts at zero, so either side may lack entries the
  // other has.
  for (const auto& entry : other.mismatches_by_overlap)
    mismatches_by_overlap[entry.first] += entry.second;
}

double MergeStats::sum_mismatch_rate() const {
  std::vector<std::pair<int, uint64_t>> rows(mismatches_by_overlap.begin(),
                                             mismatches_by_overlap.end());
  // The map's iteration order is unspecified, and floating sums can change with order, so the rows
  // are sorted first. Pairs of one overlap length share a division: 2 and 1 mismatches over 50
  // bases add 3 / 50 = 0.06.
  std::sort(rows.begin(), rows.end());
  double sum = 0;
  for (const auto& row : rows) sum += static_cast<double>(row.second) / row.first;
  return sum;
}

void MergeStats::add_merged(uint64_t insert_size, int overlap, int mismatches) {
  const double insert = static_cast<double>(insert_size);
  ++merged;
  sum_insert_size += insert;
  sum_insert_size_sq += insert * insert;
  sum_overlap += overlap;
  // Pairs without mismatches get no entry, as they would add zero to the sum of rates; they still
  // count in `merged`, by which the mean is divided.
  if (mismatches > 0) mismatches_by_overlap[overlap] += static_cast<uint64_t>(mismatches);
}

MergeSummary summarize_merge(const MergeStats& stats) {
  MergeSummary summary{static_cast<double>(stats.merged), static_cast<double>(stats.unmerged),
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  // With no merged pair the divisions below would be by zero, so the means stay empty.
  if (stats.merged == 0) return summary;
  const double n = static_cast<double>(stats.merged);
  const double mean = stats.sum_insert_size / n;
  summary.mean_insert_size = mean;
  // Mean of the squares minus the square of the mean: inserts of 200 and 300 give 65000 - 62500 =
  // 2500, a deviation of 50. Rounding can push the difference just below zero, where the square
  // root would be NaN, hence the floor.
  if (stats.merged > 1)
    summary.sd_insert_size = std::sqrt(std::max(0.0, stats.sum_insert_size_sq / n - mean * mean));
  summary.mean_overlap = stats.sum_overlap / n;
  summary.mean_mismatch_rate = stats.sum_mismatch_rate() / n;
  return summary;
}

tolp::Read merge_mates(const tolp::Read& r1, const std::string& s2, const std::string& q2,
                       int overlap, ConsensusMode mode, bool include_flanks) {
  const size_t len1 = r1.sequence.size();
  const size_t length = static_cast<size_t>(overlap);
  // `overlap` must not exceed either read's length, or this unsigned subtraction wraps;
  // find_overlap returns no more than the shorter length.
  const size_t head = len1 - length;
  const size_t size = include_flanks ? len1 + s2.size() - length : length;
  tolp::Read merged;
  merged.name = r1.name;
  merged.sequence.reserve(size);
  merged.quality.reserve(size);
  if (include_flanks) {
    merged.sequence.append(r1.sequence, 0, head);
    merged.quality.append(r1.quality, 0, head);
  }
  // With 150 bases in read 1 and an overlap of 50, `head` is 100, so r1's base 100 meets s2's base
  // 0.
  for (size_t i = 0; i < length; ++i)
    append_consensus(r1.sequence[head + i], r1.quality[head + i], s2[i], q2[i], mode,
                     merged.sequence, merged.quality);
  if (include_flanks) {
    // When the overlap covers all of s2, this starts at its end and appends nothing.
    merged.sequence.append(s2, length, std::string::npos);
    merged.quality.append(q2, length, std::string::npos);
  }
  return merged;
}

}  // namespace tolp_internal

tolp_internal::MergeSummary run_tolp_merge_pairs(
    const std::vector<std::string>& input, const std::string& output_merged,
    const std::vector<std::string>& output_unmerged, int min_overlap, double max_mismatch_rate,
    const std::string& consensus_mode, bool include_flanks, bool reverse_complement_r2,
    int threads, bool check_pairs) {
  using namespace tolp_internal;
  if (input.size() != 2)
    throw ArgumentError("input must be a character vector of length 2 (R1, R2)");
  require_qualities(input, "merging pairs");
  if (output_merged.empty()) throw ArgumentError("output_merged must be a non-empty string");
  // An empty list is accepted: pairs that do not overlap are then counted but written nowhere.
  if (!output_unmerged.empty() && output_unmerged.size() != 2)
    throw ArgumentError("output_unmerged must be length 0 or length 2");
  if (min_overlap < 1) throw ArgumentError("min_overlap must be >= 1");
  if (max_mismatch_rate < 0 || max_mismatch_rate > 1)
    throw ArgumentError("max_mismatch_rate must be between 0 and 1");
  const MergeParams params{output_merged,     output_unmerged,
                           min_overlap,       max_mismatch_rate,
                           parse_consensus_mode(consensus_mode), include_flanks,
                           reverse_complement_r2};
  // A thread count below 1 is raised to 1 for the run, so it matches the single shared MergeStats
  // chosen here. The kernel holds references to `params` and `stats`, which must outlive the run.
  PerThread<MergeStats> stats(threads > 1);
  BlockKernel kernel = [&params, &stats](const KernelRange& range) {
    if (range.inputs() != 2)
      throw std::runtime_error("tolp_merge_pairs expects exactly 2 reads per record");
    MergeStats& local = stats.local();
    const uint32_t merged_id = range.routes.output_id(params.output_merged);
    std::vector<uint32_t> unmerged_ids;
    output_ids(range.routes, params.output_unmerged, unmerged_ids);
    // Declared outside the loop so that the scratch buffers are reused across the range; `merged`
    // is assigned afresh by merge_pair before each move.
    std::string s2, q2;
    tolp::Read merged;
    for (size_t j = range.from; j < range.to; ++j) {
      if (merge_pair(range.read(0, j), range.read(1, j), params, local, s2, q2, merged)) {
        range.routes.route_made(merged_id, std::move(merged));
      } else if (!unmerged_ids.empty()) {
        // Both mates go out as they were read, since merge_pair reverses only its scratch copy of
        // read 2.
        range.routes.route(unmerged_ids[0], 0, j);
        range.routes.route(unmerged_ids[1], 1, j);
      }
    }
  };
  std::vector<NamedOutput> outputs{{output_merged, "output_merged", 0}};
  for (const NamedOutput& unmerged : named_outputs("output_unmerged", output_unmerged))
    outputs.push_back(unmerged);
  const QualitiesNeeded needs_qualities("merging pairs");
  run_operation_on_mates(input, outputs, kernel, std::max(1, threads),
                         config_from_options(false, 0), check_pairs);
  MergeStats total;
  stats.for_each([&total](const MergeStats& part) { total.add(part); });
  return summarize_merge(total);
}
