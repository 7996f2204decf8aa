// Counters per position of a read end whose memory does not grow with the
// longest read: a slot per position up to kExactPositions, then slots for
// bins of nesting_bin_width(longest) positions, aligned to multiples of the
// width, that merge as the longest read grows. Summed at the end into the
// rows of position_groups(longest), which the bins nest inside.
//
// Counters is a regular type with a value-initialised zero and `+=`.
#ifndef TOLP_OPS_BINNED_POSITIONS_H
#define TOLP_OPS_BINNED_POSITIONS_H

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "ops/position_groups.h"

namespace tolp_internal {

template <class Counters>
class BinnedPositions {
 public:
  size_t longest() const { return longest_; }

  // Makes room for a read of `length` bases.
  void reach(size_t length) {
    if (length <= longest_) return;
    const size_t width = nesting_bin_width(length);
    if (width == bin_width_) {
      longest_ = length;
      slots_.resize(slot_count(), Counters{});
      return;
    }
    std::vector<Counters> old = std::move(slots_);
    const size_t old_width = bin_width_;
    longest_ = length;
    bin_width_ = width;
    slots_.assign(slot_count(), Counters{});
    for (size_t s = 0; s < old.size(); ++s)
      slots_[slot_of(first_position(s, old_width) - 1)] += old[s];
  }

  // The counters of 0-based position j < longest().
  Counters& at(size_t j) { return slots_[slot_of(j)]; }

  // Calls f(counters, j) for every 0-based position j < length, which
  // reach() has made room for; the bins are visited run by run.
  template <class F>
  void for_each_position(size_t length, F&& f) {
    const size_t exact = std::min(length, kExactPositions);
    for (size_t j = 0; j < exact; ++j) f(slots_[j], j);
    for (size_t j = exact; j < length;) {
      Counters& bin = slots_[slot_of(j)];
      // The bin of 1-based position j + 1 ends before the next multiple of
      // the width, which as a 0-based position is one less.
      const size_t end = std::min(length, ((j + 1) / bin_width_ + 1) * bin_width_ - 1);
      for (; j < end; ++j) f(bin, j);
    }
  }

  void add(const BinnedPositions& other) {
    reach(other.longest_);
    for (size_t s = 0; s < other.slots_.size(); ++s)
      slots_[slot_of(first_position(s, other.bin_width_) - 1)] += other.slots_[s];
  }

  // Calls f(span, total) for each row of position_groups(longest()), in
  // order, with the counters of its positions summed.
  template <class F>
  void for_each_group(F&& f) const {
    size_t s = 0;
    for (const PositionSpan& span : position_groups(longest_)) {
      Counters total{};
      for (; s < slots_.size() && first_position(s, bin_width_) <= span.last; ++s)
        total += slots_[s];
      f(span, total);
    }
  }

 private:
  // Slots of the bins start after the exact positions: bin k holds 1-based
  // positions k * width to (k + 1) * width - 1, those above kExactPositions.
  static size_t first_bin(size_t width) { return (kExactPositions + 1) / width; }

  size_t slot_of(size_t j) const {
    if (j < kExactPositions) return j;
    return kExactPositions + (j + 1) / bin_width_ - first_bin(bin_width_);
  }

  size_t slot_count() const {
    if (longest_ <= kExactPositions) return longest_;
    return kExactPositions + longest_ / bin_width_ - first_bin(bin_width_) + 1;
  }

  // 1-based first position of slot s in a layout of bins `width` wide.
  static size_t first_position(size_t s, size_t width) {
    if (s < kExactPositions) return s + 1;
    return std::max((s - kExactPositions + first_bin(width)) * width, kExactPositions + 1);
  }

  size_t longest_ = 0;
  size_t bin_width_ = 1;  // of the slots beyond kExactPositions
  std::vector<Counters> slots_;
};

}  // namespace tolp_internal

#endif
