// GC content of whole reads, as FastQC spreads it over percentages. A read
// counts by its first gc_counted_length() bases; g GC bases out of L stand
// for the range of percentages from (g - 0.5) / L to (g + 0.5) / L, each
// end rounded half up and kept within 0..100, so neighbouring counts share
// their end bins. A percentage bin gets 1/k of each read that covers it,
// where k is how many of the L + 1 GC counts cover it: every bin of
// reads of one length carries the same weight in all.
//
// Reads are kept as integers (per counted length, the reads covering each
// bin), so parts of a run add up to the same figures in any order; the
// weights are applied once, at the end, in order of length. Counted
// lengths are rounded as above, so an accumulator holds at most 108 rows
// for reads under 1,000 bases and one per thousand bases of the longest
// read beyond (808 bytes each).
#ifndef TOLP_OPS_PER_SEQUENCE_GC_H
#define TOLP_OPS_PER_SEQUENCE_GC_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace tolp_internal {

constexpr int kGcBins = 101;  // 0 to 100 %

// The bases of a read of `length` that FastQC counts: all below 100, the
// hundreds below 1,000, the thousands from there on.
size_t gc_counted_length(size_t length);

// The first and last percentage bin that `gc` of `length` bases cover.
struct GcBinRange {
  int first;
  int last;
};
GcBinRange gc_bin_range(uint64_t gc, uint64_t length);

// How many GC counts 0..length cover percentage bin `bin`.
uint64_t gc_counts_covering(int bin, uint64_t length);

struct GcAccum {
  // counted length -> reads covering each bin
  std::map<size_t, std::array<uint64_t, kGcBins>> covering;

  void add_read(std::string_view sequence);
  void add(const GcAccum& other);
};

struct GcRow {
  int gc_percent;
  double count;        // FastQC's weighted reads
  double theoretical;  // the normal fitted to the counts, same total
};

// All 101 bins, or none without reads.
std::vector<GcRow> per_sequence_gc_rows(const GcAccum& accum);

// FastQC's normal for a GC distribution: centred on the mean position of
// the bins next to the (first) highest one that hold more than 90 % of
// its count, with the deviation of the counts around that centre (over
// the total minus one); per bin, the density there times the counts' total.
std::vector<double> fitted_normal(const std::vector<double>& counts);

}  // namespace tolp_internal

#endif
