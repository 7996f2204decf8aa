/*
 * Tallies the reads of one end as integers and turns the tallies into table rows at the end.
 * Accum::add_read feeds the position counts, two histograms and the totals; Accum::add folds one
 * accumulator into another by plain sums, so the order of merging does not change the result.
 * end_tables then reads the merged accumulator, and only there are the tallies divided into means,
 * fractions and percentages over many reads.
 */
#include "ops/summary_accum.h"

#include <algorithm>
#include <cmath>

namespace tolp_internal {

PositionCounts& PositionCounts::operator+=(const PositionCounts& other) {
  quality_sum += other.quality_sum;
  for (size_t slot = 0; slot < base_slots.size(); ++slot)
    base_slots[slot] += other.base_slots[slot];
  return *this;
}

void Accum::add_read(const tolp::Read& read, int offset) {
  const size_t len = read.sequence.size();
  if (len == 0 || read.quality.size() != len) return;
  ++total_sequences;
  total_bases += len;
  positions.reach(len);
  uint64_t score_sum = 0;
  // The bases at a position and the G and C among them are read off the
  // base counts in the end, so this loop adds nothing else per base.
  positions.for_each_position(len, [&](PositionCounts& at, size_t j) {
    ++at.base_slots[kSlotOfBase[static_cast<unsigned char>(read.sequence[j])]];
    // Going through unsigned char keeps bytes above 127 from turning negative. With offset 33,
    // byte 73 scores 40, while byte 32 gives -1 and counts as 0.
    const int value = static_cast<unsigned char>(read.quality[j]) - offset;
    const uint64_t score = value > 0 ? static_cast<uint64_t>(value) : 0;
    at.quality_sum += score;
    score_sum += score;
  });
  length_counts.add(static_cast<int>(len));
  const double mean = static_cast<double>(score_sum) / static_cast<double>(len);
  // Halves round away from zero: scores 30 and 31 sum to 61, the mean is 30.5 and the read is
  // counted under 31.
  avg_quality_counts.add(static_cast<int>(std::llround(mean)));
}

void Accum::add(const Accum& other) {
  positions.add(other.positions);
  length_counts.add(other.length_counts);
  avg_quality_counts.add(other.avg_quality_counts);
  total_sequences += other.total_sequences;
  total_bases += other.total_bases;
}

void Histogram::add(const Histogram& other) {
  for (size_t key = 0; key < dense_.size(); ++key) dense_[key] += other.dense_[key];
  for (const auto& entry : other.sparse_) sparse_[entry.first] += entry.second;
}

CountRows Histogram::rows() const {
  CountRows rows(sparse_.begin(), sparse_.end());
  for (size_t key = 0; key < dense_.size(); ++key)
    if (dense_[key] != 0) rows.emplace_back(static_cast<int>(key), dense_[key]);
  // The hash map yields its keys in no set order, and they may be negative as well as large. A key
  // lives in only one of the two stores, so keys are unique here.
  std::sort(rows.begin(), rows.end());
  return rows;
}

namespace {

// `gc_bases`: the G and C (either case) among all bases.
BasicStats basic_stats(const Accum& accum, uint64_t gc_bases) {
  BasicStats stats{static_cast<double>(accum.total_sequences),
                   static_cast<double>(accum.total_bases),
                   0,
                   std::nullopt,
                   0,
                   std::nullopt};
  const CountRows lengths = accum.length_counts.rows();
  if (!lengths.empty()) {
    uint64_t weighted = 0;
    uint64_t reads = 0;
    for (const auto& entry : lengths) {
      // Three reads of 100 bases and one of 50 give weighted 350 over 4 reads, a mean of 87.5.
      weighted += static_cast<uint64_t>(entry.first) * entry.second;
      reads += entry.second;
    }
    stats.seq_len_min = lengths.front().first;
    stats.seq_len_max = lengths.back().first;
    stats.seq_len_mean = static_cast<double>(weighted) / static_cast<double>(reads);
  }
  if (accum.total_bases > 0)
    stats.gc_percent = static_cast<double>(gc_bases) * 100.0 /
                       static_cast<double>(accum.total_bases);
  return stats;
}

}  // namespace

EndTables end_tables(const Accum& accum) {
  EndTables tables;
  std::vector<ContentRow>& content = tables.per_base_content;
  uint64_t gc_bases = 0;
  accum.positions.for_each_group([&](const PositionSpan& span, const PositionCounts& counts) {
    const int first = static_cast<int>(span.first);
    const int last = static_cast<int>(span.last);
    uint64_t depth = 0;
    for (const uint64_t count : counts.base_slots) depth += count;
    gc_bases += counts.count_of('C') + counts.count_of('G');
    QualityRow row{first, std::nullopt, depth, last};
    if (depth > 0)
      row.mean_q = static_cast<double>(counts.quality_sum) / static_cast<double>(depth);
    tables.per_base_quality.push_back(row);
    const double denominator = depth > 0 ? static_cast<double>(depth) : 1.0;
    // Walks byte values, not slots, to keep rows in byte order: N (78) comes before T (84), though
    // T has the earlier slot.
    for (size_t byte = 0; byte < 256; ++byte) {
      const uint64_t count = counts.count_of(static_cast<unsigned char>(byte));
      if (count > 0)
        content.push_back({first, static_cast<char>(byte), count,
                           static_cast<double>(count) / denominator, last});
    }
  });
  // Has to follow the walk over the groups, which completes gc_bases.
  tables.basic_stats = basic_stats(accum, gc_bases);
  tables.length_distribution = accum.length_counts.rows();
  tables.avg_read_quality = accum.avg_quality_counts.rows();
  return tables;
}

}  // namespace tolp_internal
