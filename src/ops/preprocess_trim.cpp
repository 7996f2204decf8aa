/*
 * Plans a read's cuts as a shrinking range, judges that range with the filters, and edits the read
 * last. plan_ends builds the plan, cut_adapter may shorten it once more, and filter_read and
 * apply_trim then use it. Until apply_trim runs, offsets refer to the untrimmed read, so filtering
 * has to come before it.
 */
#include "ops/preprocess_trim.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/sequence.h"
#include "ops/overlap.h"
#include "ops/preprocess_complexity.h"
#include "ops/preprocess_poly_g.h"
#include "ops/preprocess_quality.h"

namespace tolp_internal {

namespace {

// Narrows the plan's start by up to `bases` for `step`.
void cut_front(TrimPlan& plan, TrimStep step, size_t bases) {
  // Clamping to what is left keeps start from passing stop when the fixed cuts exceed the read.
  plan.removed[step] = std::min(bases, plan.length());
  plan.start += plan.removed[step];
}

}  // namespace

size_t read_through_length(const tolp::Read& r1, const tolp::Read& r2) {
  const std::string rc = tolp::reverse_complement(r2.sequence);
  const int len1 = static_cast<int>(r1.sequence.size());
  const int len2 = static_cast<int>(rc.size());
  int mismatches = 0;
  const int overlap = find_overlap(rc.data(), len2, r1.sequence.data(), len1,
                                   kReadThroughMinOverlap, kReadThroughMismatchRate, mismatches,
                                   false);
  // An overlap spanning both reads leaves nothing to cut. With reads of 100 and 80 bases, an
  // overlap of 80 is still returned, and plan_ends cuts only the longer one.
  if (overlap <= 0 || (overlap >= len1 && overlap >= len2)) return TrimPlan::kNone;
  return static_cast<size_t>(overlap);
}

TrimPlan plan_ends(const tolp::Read& read, const TrimSettings& settings, size_t insert_length) {
  if (read.quality.size() != read.sequence.size())
    throw std::runtime_error("read sequence and quality lengths differ");
  const char* seq = read.sequence.data();
  const char* qual = read.quality.data();
  const size_t size = read.sequence.size();
  TrimPlan plan;
  plan.stop = size;
  cut_front(plan, kUmi, settings.umi_bases);
  cut_front(plan, kFront, settings.trim_front);
  plan.removed[kTail] = std::min(settings.trim_tail, plan.length());
  plan.stop -= plan.removed[kTail];
  // The overlap fixes where the insert ends even when the fixed cuts have
  // taken the bases past it; no adapter is then searched.
  if (insert_length < size) {
    // An insert ending inside the front cut must not pull stop below start: with start 10 and
    // insert 6, the cut falls at 10 and the read is left empty.
    const size_t at = std::max(insert_length, plan.start);
    if (at < plan.stop) {
      plan.removed[kReadThrough] = plan.stop - at;
      plan.stop = at;
    }
    // The tail begins at the insert's end itself, not at the clamped cut, so it still starts with
    // the adapter's first base.
    plan.tail_start = insert_length;
    plan.adapter_cut = kCutOverlap;
  }
  if (settings.poly_g) {
    const size_t tail = poly_g_tail(seq + plan.start, plan.length());
    plan.removed[kPolyG] = tail;
    plan.stop -= tail;
  }
  // Both ends are judged on the same bases; when their cuts cross, the
  // read is empty and the 3' step removes what the 5' step left.
  const char* kept = qual + plan.start;
  const size_t length = plan.length();
  const size_t start = quality_start(kept, length, settings.quality_cutoff_5);
  // If 50 bases all score below both cutoffs, start is 50 and the 3' scan gives 0; raising stop to
  // 50 counts them once, under the 5' step.
  const size_t stop = std::max(start, quality_stop(kept, length, settings.quality_cutoff_3));
  plan.removed[kQuality5] = start;
  plan.removed[kQuality3] = length - stop;
  plan.stop = plan.start + stop;
  plan.start += start;
  return plan;
}

void cut_adapter(TrimPlan& plan, size_t at, AdapterCut cut, bool indel) {
  // The first place fixed wins, and a place at or past stop leaves the plan untouched, so no cut
  // is recorded for it.
  if (at >= plan.stop || plan.adapter_cut != kAdapterCutCount) return;
  at = std::max(at, plan.start);
  plan.removed[kAdapter] = plan.stop - at;
  plan.stop = at;
  plan.tail_start = at;
  plan.adapter_cut = cut;
  plan.indel = indel;
}

AdapterCut own_cut(const AdapterMatch& match) {
  if (!match.partial) return kCutAdapter;
  return match.adapter_bases <= kShortEndMatch ? kCutShortEnd : kCutPartial;
}

void apply_trim(tolp::Read& read, const TrimPlan& plan) {
  // The end goes first because stop counts from the untrimmed read; erasing the front first would
  // shift it.
  read.sequence.resize(plan.stop);
  read.sequence.erase(0, plan.start);
  read.quality.resize(plan.stop);
  read.quality.erase(0, plan.start);
}

FilterOutcome filter_read(const tolp::Read& read, const TrimPlan& plan,
                          const FilterSettings& settings) {
  const size_t length = plan.length();
  // A negative minimum becomes 0 here, since converting it to size_t would give a huge length that
  // rejects every read.
  if (length < static_cast<size_t>(std::max(0, settings.min_length)))
    return FilterOutcome::too_short;
  if (static_cast<double>(length) > settings.max_length) return FilterOutcome::too_long;
  const char* seq = read.sequence.data() + plan.start;
  if (!std::isinf(settings.max_n)) {
    const size_t n_count = static_cast<size_t>(
        std::count_if(seq, seq + length, [](char c) { return c == 'N' || c == 'n'; }));
    // A limit of 0.25 allows 10 N in 40 bases, while 1 or more is a plain count and 0 rejects a
    // read with a single N.
    const double limit = settings.max_n > 0 && settings.max_n < 1
                             ? settings.max_n * static_cast<double>(length)
                             : settings.max_n;
    if (static_cast<double>(n_count) > limit) return FilterOutcome::too_many_n;
  }
  if (is_low_complexity(seq, length, settings.low_complexity))
    return FilterOutcome::low_complexity;
  return FilterOutcome::pass;
}

}  // namespace tolp_internal
