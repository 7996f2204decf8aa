// One read's trimming and filtering. The steps only narrow a kept range
// [start, stop) of the read; the read is edited once, at the end, so each
// read is moved in memory at most once however many steps cut it.
#ifndef TOLP_OPS_PREPROCESS_TRIM_H
#define TOLP_OPS_PREPROCESS_TRIM_H

#include <array>
#include <cstddef>
#include <limits>
#include <string>

#include "core/read.h"
#include "ops/preprocess_adapter.h"
#include "ops/preprocess_counts.h"

namespace tolp_internal {

// Mates whose overlap shows an insert shorter than the reads: the overlap
// search wants at least this many bases and at most this share of them
// mismatching.
constexpr int kReadThroughMinOverlap = 30;
constexpr double kReadThroughMismatchRate = 0.1;

struct TrimSettings {
  bool poly_g = false;
  int quality_cutoff_5 = 0;  // 0 = off
  int quality_cutoff_3 = 0;  // 0 = off
  const AdapterSearch* adapter = nullptr;  // none = no adapter search
  // Fixed cuts, made before any step judges the read: the bases of the
  // mate's UMI (and those skipped before it), then trim_front more off the
  // 5' end, and trim_tail off the 3' end.
  size_t umi_bases = 0;
  size_t trim_front = 0;
  size_t trim_tail = 0;
};

struct TrimPlan {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t start = 0;
  size_t stop = 0;
  std::array<size_t, kTrimStepCount> removed{};  // bases each step cut
  // Where the adapter begins in the untrimmed read, when read-through or
  // the adapter step cut there.
  size_t tail_start = kNone;
  uint8_t adapter_cut = kAdapterCutCount;  // what fixed that place; kAdapterCutCount = nothing
  bool indel = false;                      // the adapter alignment there needed an indel

  size_t length() const { return stop - start; }
  // Whether read-through or the adapter step removed bases; a place fixed
  // only in bases the fixed cuts had taken already is no cut.
  bool adapter_removed() const { return removed[kAdapter] + removed[kReadThrough] > 0; }
};

// The insert length that the mates' overlap shows when it is shorter than
// either mate, or TrimPlan::kNone: R1's first L bases against the last L
// bases of R2's reverse complement.
size_t read_through_length(const tolp::Read& r1, const tolp::Read& r2);

// Plans the steps before the adapter on the untrimmed read: the fixed
// cuts, read-through (cut at `insert_length` when that is shorter than the
// read), poly-G and quality at both ends. Every step narrows what the
// ones before left, so no base is counted by two steps; places stay in the
// untrimmed read's coordinates.
TrimPlan plan_ends(const tolp::Read& read, const TrimSettings& settings, size_t insert_length);

// Cuts the planned range at `at` (untrimmed coordinates) for the adapter
// step, when that removes anything, and says what fixed the place.
void cut_adapter(TrimPlan& plan, size_t at, AdapterCut cut, bool indel);

// What an adapter match of a read's own is, as a kind of cut.
AdapterCut own_cut(const AdapterMatch& match);

// Keeps only the planned range of sequence and quality.
void apply_trim(tolp::Read& read, const TrimPlan& plan);

struct FilterSettings {
  int min_length = 0;  // 0 = off
  double max_n = 0;    // a count, or a share of the length when in (0, 1); infinite = off
  double max_length = std::numeric_limits<double>::infinity();  // infinite = off
  double low_complexity = 0;  // least share of base changes; 0 = off
};

// In the order a pair's reason is chosen: the first that either mate
// failed for.
enum class FilterOutcome { pass, too_short, too_long, too_many_n, low_complexity };

// The filters on the planned range: length (too short, too long), then N,
// then complexity.
FilterOutcome filter_read(const tolp::Read& read, const TrimPlan& plan,
                          const FilterSettings& settings);

}  // namespace tolp_internal

#endif
