// Per-position detail of the quality-control summary: quality quantiles
// from a histogram of scores at each position, and the share of N bases,
// for each read end; on request, in the same pass, the figures about whole
// sequences (duplication levels, over-represented sequences, adapter
// content, reads by mean quality, GC content, quality per tile). Read with
// the same rules as the summary (reads without bases, or whose quality
// length differs, are left out).
#ifndef TOLP_OPS_SUMMARY_DETAIL_H
#define TOLP_OPS_SUMMARY_DETAIL_H

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/read.h"
#include "engine/block_kernel.h"
#include "ops/adapter_content.h"
#include "ops/binned_positions.h"
#include "ops/duplication.h"
#include "ops/overrepresented.h"
#include "ops/per_sequence_gc.h"
#include "ops/per_sequence_quality.h"
#include "ops/per_tile_quality.h"

namespace tolp_internal {

// Whether a read enters the tables: it has bases, and a quality for each.
inline bool is_tabulated(const tolp::Read& read) {
  return !read.sequence.empty() && read.quality.size() == read.sequence.size();
}

// Counts of one position (or one bin of positions) of a read end.
struct ScoreCounts {
  std::array<uint64_t, kMaxDetailScore + 1> scores{};  // bases with each score
  uint64_t n = 0;                                      // N bases

  ScoreCounts& operator+=(const ScoreCounts& other);
};

struct DetailAccum {
  BinnedPositions<ScoreCounts> positions;

  // score = clamp(byte - offset, 0, kMaxDetailScore). Returns the sum of
  // the read's scores (0 for a read left out), which the reads by mean
  // quality take so that the scores are read once.
  uint64_t add_read(const tolp::Read& read, int offset);
  void add(const DetailAccum& other);
};

// A row covers the positions `position` to `position_end` (1-based), as
// the rows of the summary do (ops/summary_accum.h).
struct DetailRow {
  int position;
  int q10, q25, q50, q75, q90;
  double n_fraction;
  int position_end;
};

// One row per position (or group of positions) that some read reaches. A
// quantile p is the lowest score whose cumulative count reaches p of the
// bases there.
std::vector<DetailRow> detail_rows(const DetailAccum& accum);

struct SequenceFigures {
  DuplicationFigures duplication;
  std::vector<OverrepresentedRow> overrepresented;
  std::vector<AdapterContentRow> adapter_content;
  std::vector<SequenceQualityRow> per_sequence_quality;
  std::vector<GcRow> per_sequence_gc;
  std::vector<TileRow> per_tile_quality;
};

struct SummaryDetail {
  std::vector<std::vector<DetailRow>> ends;  // R1, then R2 for pairs
  std::vector<SequenceFigures> sequences;    // per end when asked for, else empty
};

// Runs a kernel over the input: a pass of its own, or one shared with
// other counting (ops/detailed_summary.h).
using DetailPassRun = std::function<void(BlockKernel)>;

// The pass behind both routines below; `sequences` adds the figures about
// whole sequences. `run` reads the input, at `threads` threads; with
// `phred33` false it takes 64 from the quality bytes, so `run` reads them
// unconverted (as run_tolp_summary does then).
SummaryDetail summary_detail_pass(size_t ends, bool phred33, int threads, bool sequences,
                                  const DetailPassRun& run);

}  // namespace tolp_internal

tolp_internal::SummaryDetail run_tolp_summary_detail(const std::vector<std::string>& input,
                                                      bool phred33, unsigned long long max_reads,
                                                      int threads);
tolp_internal::SummaryDetail run_tolp_summary_detail_sequences(
    const std::vector<std::string>& input, bool phred33, unsigned long long max_reads,
    int threads);

#endif
