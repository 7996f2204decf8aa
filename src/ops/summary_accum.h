// Quality-control statistics of one read end, gathered read by read on one
// thread, combined across threads, and turned into native tables whose
// rows are sorted so that a result never depends on the thread count.
#ifndef TOLP_OPS_SUMMARY_ACCUM_H
#define TOLP_OPS_SUMMARY_ACCUM_H

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/read.h"
#include "ops/binned_positions.h"

namespace tolp_internal {

using Histogram = std::unordered_map<int, uint64_t>;

// Counts of one position (or one bin of positions) of a read end.
struct PositionCounts {
  uint64_t quality_sum = 0;  // sum of scores
  uint64_t depth = 0;        // bases
  // bases of each byte value, letters upper-cased
  std::array<uint64_t, 256> base_counts{};

  PositionCounts& operator+=(const PositionCounts& other);
};

struct Accum {
  BinnedPositions<PositionCounts> positions;
  Histogram length_counts;       // read length -> reads
  Histogram avg_quality_counts;  // rounded mean score of a read -> reads
  uint64_t total_sequences = 0;
  uint64_t total_bases = 0;
  uint64_t gc_bases = 0;

  // Adds one read; a read with no bases, or whose quality length differs
  // from its sequence length, is left out. score = max(byte - offset, 0).
  void add_read(const tolp::Read& read, int offset);
  // Adds another thread's statistics position by position.
  void add(const Accum& other);
};

// Adds every entry of `part` into `total`.
void add_histogram(Histogram& total, const Histogram& part);

struct BasicStats {
  double total_sequences;
  double total_bases;
  double seq_len_min;
  std::optional<double> seq_len_mean;  // undefined without reads
  double seq_len_max;
  std::optional<double> gc_percent;  // undefined without bases
};

// A row covers the positions `position` to `position_end` (1-based): one
// position up to kExactPositions, a group of them beyond
// (ops/position_groups.h); its figures are over the bases there.
struct QualityRow {
  int position;
  std::optional<double> mean_q;
  uint64_t n;  // bases
  int position_end;
};

struct ContentRow {
  int position;
  char base;
  uint64_t count;
  double fraction;  // of the bases at these positions
  int position_end;
};

// (key, count) of a histogram, sorted by key.
using CountRows = std::vector<std::pair<int, uint64_t>>;

struct EndTables {
  BasicStats basic_stats;
  std::vector<QualityRow> per_base_quality;
  std::vector<ContentRow> per_base_content;  // by position, then base byte
  CountRows length_distribution;
  CountRows avg_read_quality;
};

EndTables end_tables(const Accum& accum);
CountRows sorted_counts(const Histogram& histogram);

}  // namespace tolp_internal

#endif
