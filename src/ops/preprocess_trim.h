// One read's trimming and filtering. The steps only narrow a kept range
// [start, stop) of the read; the read is edited once, at the end, so each
// read is moved in memory at most once however many steps cut it.
#ifndef TOLP_OPS_PREPROCESS_TRIM_H
#define TOLP_OPS_PREPROCESS_TRIM_H

#include <array>
#include <cstddef>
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
};

struct TrimPlan {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t start = 0;
  size_t stop = 0;
  std::array<size_t, kTrimStepCount> removed{};  // bases each step cut
  // Where the adapter begins in the untrimmed read, when read-through or
  // the adapter search cut there (read-through's when both did: it is
  // found on the whole mates, so it marks the insert's end exactly).
  size_t tail_start = kNone;

  size_t length() const { return stop - start; }
};

// The insert length that the mates' overlap shows when it is shorter than
// either mate, or TrimPlan::kNone: R1's first L bases against the last L
// bases of R2's reverse complement.
size_t read_through_length(const tolp::Read& r1, const tolp::Read& r2);

// Plans the steps in order on the untrimmed read: read-through (cut at
// `insert_length` when that is shorter than the read), poly-G, quality at
// both ends, then the adapter in what remains.
TrimPlan plan_trim(const tolp::Read& read, const TrimSettings& settings, size_t insert_length);

// Keeps only the planned range of sequence and quality.
void apply_trim(tolp::Read& read, const TrimPlan& plan);

struct FilterSettings {
  int min_length = 0;  // 0 = off
  double max_n = 0;    // a count, or a share of the length when in (0, 1); infinite = off
};

enum class FilterOutcome { pass, too_short, too_many_n };

// The filters on the planned range; length first.
FilterOutcome filter_read(const tolp::Read& read, const TrimPlan& plan,
                          const FilterSettings& settings);

}  // namespace tolp_internal

#endif
