#include "ops/preprocess_trim.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/sequence.h"
#include "ops/overlap.h"
#include "ops/preprocess_poly_g.h"
#include "ops/preprocess_quality.h"

namespace tolp_internal {

size_t read_through_length(const tolp::Read& r1, const tolp::Read& r2) {
  const std::string rc = tolp::reverse_complement(r2.sequence);
  const int len1 = static_cast<int>(r1.sequence.size());
  const int len2 = static_cast<int>(rc.size());
  int mismatches = 0;
  const int overlap = find_overlap(rc.data(), len2, r1.sequence.data(), len1,
                                   kReadThroughMinOverlap, kReadThroughMismatchRate, mismatches,
                                   false);
  if (overlap <= 0 || (overlap >= len1 && overlap >= len2)) return TrimPlan::kNone;
  return static_cast<size_t>(overlap);
}

TrimPlan plan_trim(const tolp::Read& read, const TrimSettings& settings, size_t insert_length) {
  if (read.quality.size() != read.sequence.size())
    throw std::runtime_error("read sequence and quality lengths differ");
  const char* seq = read.sequence.data();
  const char* qual = read.quality.data();
  TrimPlan plan;
  plan.stop = read.sequence.size();
  if (insert_length < plan.stop) {
    plan.removed[kReadThrough] = plan.stop - insert_length;
    plan.stop = insert_length;
    plan.tail_start = insert_length;
  }
  if (settings.poly_g) {
    const size_t tail = poly_g_tail(seq, plan.stop);
    plan.removed[kPolyG] = tail;
    plan.stop -= tail;
  }
  // Both ends are judged on the same bases; when their cuts cross, the
  // read is empty and the 3' step removes what the 5' step left.
  const char* kept = qual + plan.start;
  const size_t length = plan.length();
  const size_t start = quality_start(kept, length, settings.quality_cutoff_5);
  const size_t stop = std::max(start, quality_stop(kept, length, settings.quality_cutoff_3));
  plan.removed[kQuality5] = start;
  plan.removed[kQuality3] = length - stop;
  plan.stop = plan.start + stop;
  plan.start += start;
  if (settings.adapter) {
    const size_t at = settings.adapter->find(seq + plan.start, plan.length());
    plan.removed[kAdapter] = plan.length() - at;
    plan.stop = plan.start + at;
    if (plan.removed[kAdapter] > 0 && plan.tail_start == TrimPlan::kNone)
      plan.tail_start = plan.stop;
  }
  return plan;
}

void apply_trim(tolp::Read& read, const TrimPlan& plan) {
  read.sequence.resize(plan.stop);
  read.sequence.erase(0, plan.start);
  read.quality.resize(plan.stop);
  read.quality.erase(0, plan.start);
}

FilterOutcome filter_read(const tolp::Read& read, const TrimPlan& plan,
                          const FilterSettings& settings) {
  const size_t length = plan.length();
  if (length < static_cast<size_t>(std::max(0, settings.min_length)))
    return FilterOutcome::too_short;
  if (std::isinf(settings.max_n)) return FilterOutcome::pass;
  const char* seq = read.sequence.data() + plan.start;
  const size_t n_count = static_cast<size_t>(
      std::count_if(seq, seq + length, [](char c) { return c == 'N' || c == 'n'; }));
  const double limit = settings.max_n > 0 && settings.max_n < 1
                           ? settings.max_n * static_cast<double>(length)
                           : settings.max_n;
  return static_cast<double>(n_count) > limit ? FilterOutcome::too_many_n : FilterOutcome::pass;
}

}  // namespace tolp_internal
