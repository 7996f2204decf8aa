/*
 * Counts scores and N bases by position for one or two read ends and turns them into quantile
 * rows, with figures about whole sequences gathered in the same pass on request.
 * summary_detail_pass builds the counting kernel, hands it to the caller's `run`, and merges the
 * per-thread parts of each end once that returns. The duplication counters are shared by the
 * threads instead, one per end. Both public routines go through detail_on_its_own, which checks
 * the input and supplies `run`; they differ only in whether sequences are counted.
 */
#include "ops/summary_detail.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/options.h"
#include "core/path_format.h"
#include "engine/run.h"
#include "engine/run_inputs.h"
#include "ops/per_thread.h"

namespace tolp_internal {

ScoreCounts& ScoreCounts::operator+=(const ScoreCounts& other) {
  for (size_t s = 0; s < scores.size(); ++s) scores[s] += other.scores[s];
  n += other.n;
  return *this;
}

uint64_t DetailAccum::add_read(const tolp::Read& read, int offset) {
  if (!is_tabulated(read)) return 0;
  const size_t len = read.sequence.size();
  positions.reach(len);
  uint64_t score_sum = 0;
  positions.for_each_position(len, [&read, offset, &score_sum](ScoreCounts& at, size_t j) {
    const int score = detail_score(read.quality[j], offset);
    // The score is used as an index unchecked, so it has to stay within 0 to kMaxDetailScore.
    ++at.scores[score];
    score_sum += static_cast<uint64_t>(score);
    const char base = read.sequence[j];
    // An N is counted on top of its score, not instead of it, so n never exceeds the sum of the
    // scores and the N share stays within 0 to 1.
    if (base == 'N' || base == 'n') ++at.n;
  });
  return score_sum;
}

void DetailAccum::add(const DetailAccum& other) { positions.add(other.positions); }

namespace {

// Lowest score whose cumulative count reaches share p of `depth` reads;
// counts are compared as integers (count * 100 >= p * depth) so that no
// rounding moves a quantile.
int quantile(const std::array<uint64_t, kMaxDetailScore + 1>& counts, uint64_t depth,
             int percent) {
  uint64_t cumulative = 0;
  for (int s = 0; s <= kMaxDetailScore; ++s) {
    cumulative += counts[s];
    // With one base of score 10 and three of score 30, depth is 4. For 25 percent, score 10 gives
    // 1 * 100 >= 4 * 25 and is returned; for 50 percent 100 falls short of 200, and score 30 is
    // returned with 400. The test for a cumulative count above 0 keeps a score below the lowest
    // one present from being returned.
    if (cumulative > 0 && cumulative * 100 >= depth * static_cast<uint64_t>(percent)) return s;
  }
  return kMaxDetailScore;
}

}  // namespace

std::vector<DetailRow> detail_rows(const DetailAccum& accum) {
  std::vector<DetailRow> rows;
  accum.positions.for_each_group([&rows](const PositionSpan& span, const ScoreCounts& counts) {
    uint64_t depth = 0;
    for (uint64_t c : counts.scores) depth += c;
    // A group without bases gets no row, which also keeps the N share below from dividing by zero.
    if (depth == 0) return;
    const auto& scores = counts.scores;
    rows.push_back({static_cast<int>(span.first), quantile(scores, depth, 10),
                    quantile(scores, depth, 25), quantile(scores, depth, 50),
                    quantile(scores, depth, 75), quantile(scores, depth, 90),
                    static_cast<double>(counts.n) / static_cast<double>(depth),
                    static_cast<int>(span.last)});
  });
  return rows;
}

}  // namespace tolp_internal

namespace tolp_internal {

namespace {

// One thread's counts for one read end. The duplication share enrols its
// address with the counter, which the per-thread store keeps in place.
struct DetailPart {
  DetailAccum quality;
  AdapterAccum adapters;
  DuplicationPart duplication;
  SequenceQualityAccum mean_quality;
  GcAccum gc;
  TileAccum tiles;
};

}  // namespace

SummaryDetail summary_detail_pass(size_t ends, bool phred33, int threads, bool sequences,
                                  const DetailPassRun& run) {
  const int offset = phred33 ? 33 : 64;
  const bool per_thread = threads > 1;
  PerThread<DetailPart> r1_parts(per_thread);
  PerThread<DetailPart> r2_parts(per_thread);
  // Two slots, so `ends` may be at most 2. For single-end input the second part store and counter
  // stay unused.
  PerThread<DetailPart>* parts[] = {&r1_parts, &r2_parts};
  DuplicationCounter r1_duplication, r2_duplication;
  DuplicationCounter* duplication[] = {&r1_duplication, &r2_duplication};
  // The kernel holds references to the locals above, so `run` must be done with it by the time it
  // returns; the merge below reads the same parts.
  BlockKernel kernel = [&parts, &duplication, ends, offset, sequences](const KernelRange& range) {
    if (range.inputs() != ends)
      throw std::runtime_error("rcpp_tolp_summary_detail: expected batches of size " +
                               std::to_string(ends));
    for (size_t e = 0; e < ends; ++e) {
      DetailPart& part = parts[e]->local();
      for (size_t j = range.from; j < range.to; ++j) {
        const tolp::Read& read = range.read(e, j);
        const uint64_t score_sum = part.quality.add_read(read, offset);
        if (!sequences) continue;
        const bool counted = is_tabulated(read);
        if (counted) {
          part.adapters.add_read(read.sequence);
          part.mean_quality.add_score_sum(score_sum, read.quality.size());
          part.gc.add_read(read.sequence);
          part.tiles.add_read(range.index_of(j), read.name, read.quality, offset);
        }
        // Called for left-out reads too, with no sequence, so that the counter is told of each
        // index in the range.
        duplication[e]->count(part.duplication,
                              counted ? std::optional<std::string_view>(read.sequence)
                                      : std::nullopt,
                              range.index_of(j));
      }
    }
  };
  run(std::move(kernel));

  SummaryDetail result;
  for (size_t e = 0; e < ends; ++e) {
    DetailAccum quality;
    AdapterAccum adapters;
    SequenceQualityAccum mean_quality;
    GcAccum gc;
    TileAccum tiles;
    parts[e]->for_each([&](const DetailPart& part) {
      quality.add(part.quality);
      adapters.add(part.adapters);
      mean_quality.add(part.mean_quality);
      gc.add(part.gc);
      tiles.add(part.tiles);
    });
    result.ends.push_back(detail_rows(quality));
    if (!sequences) continue;
    // Duplication is not merged in the loop above: the counter itself gives the combined result.
    // This must come after the pass, and while the parts whose addresses it holds still exist.
    const CountedSequences counted = duplication[e]->finish();
    result.sequences.push_back({duplication_figures(counted), overrepresented_rows(counted),
                                adapter_content_rows(adapters),
                                per_sequence_quality_rows(mean_quality),
                                per_sequence_gc_rows(gc), per_tile_quality_rows(tiles)});
  }
  return result;
}

}  // namespace tolp_internal

namespace {

// The detail counted in a pass of its own.
tolp_internal::SummaryDetail detail_on_its_own(const std::vector<std::string>& input,
                                               bool phred33, unsigned long long max_reads,
                                               int threads, bool sequences) {
  using namespace tolp_internal;
  // Also guards the two-slot arrays of summary_detail_pass, which takes the number of inputs as
  // its number of ends.
  if (input.empty() || input.size() > 2)
    throw ArgumentError("input must contain 1 or 2 fastq files");
  require_qualities(input, "the quality summary");
  // As in the summary: Phred+64 is taken from the bytes, read unconverted.
  const QualityEncodingScope unconverted(phred33 ? quality_encoding_option()
                                                 : QualityEncoding::phred33);
  return summary_detail_pass(input.size(), phred33, threads, sequences,
                             [&](BlockKernel kernel) {
                               // A named object, so that it lasts until run_operation returns.
                               const QualitiesNeeded needs_qualities("the quality summary");
                               // A thread count of 0 or less runs as 1. summary_detail_pass gets
                               // the raw value, but treats anything up to 1 as a single thread, so
                               // the two agree.
                               run_operation(input, {}, std::move(kernel), std::max(1, threads),
                                             config_from_options(false, max_reads));
                             });
}

}  // namespace

tolp_internal::SummaryDetail run_tolp_summary_detail(const std::vector<std::string>& input,
                                                      bool phred33, unsigned long long max_reads,
                                                      int threads) {
  return detail_on_its_own(input, phred33, max_reads, threads, false);
}

tolp_internal::SummaryDetail run_tolp_summary_detail_sequences(
    const std::vector<std::string>& input, bool phred33, unsigned long long max_reads,
    int threads) {
  return detail_on_its_own(input, phred33, max_reads, threads, true);
}
