#include "ops/summary_accum.h"

#include <algorithm>
#include <cmath>

namespace tolp_internal {

PositionCounts& PositionCounts::operator+=(const PositionCounts& other) {
  quality_sum += other.quality_sum;
  depth += other.depth;
  for (size_t byte = 0; byte < base_counts.size(); ++byte)
    base_counts[byte] += other.base_counts[byte];
  return *this;
}

void Accum::add_read(const tolp::Read& read, int offset) {
  const size_t len = read.sequence.size();
  if (len == 0 || read.quality.size() != len) return;
  ++total_sequences;
  total_bases += len;
  positions.reach(len);
  uint64_t score_sum = 0;
  // Counted without a branch: whether a base is C or G cannot be
  // predicted, and a mispredicted branch per base cost more than the rest
  // of this loop.
  uint64_t gc = 0;
  positions.for_each_position(len, [&](PositionCounts& at, size_t j) {
    unsigned char base = static_cast<unsigned char>(read.sequence[j]);
    if (base >= 'a' && base <= 'z') base = static_cast<unsigned char>(base - 'a' + 'A');
    ++at.base_counts[base];
    gc += static_cast<uint64_t>(base == 'C') + static_cast<uint64_t>(base == 'G');
    const int value = static_cast<unsigned char>(read.quality[j]) - offset;
    const uint64_t score = value > 0 ? static_cast<uint64_t>(value) : 0;
    at.quality_sum += score;
    score_sum += score;
    ++at.depth;
  });
  gc_bases += gc;
  ++length_counts[static_cast<int>(len)];
  const double mean = static_cast<double>(score_sum) / static_cast<double>(len);
  ++avg_quality_counts[static_cast<int>(std::llround(mean))];
}

void Accum::add(const Accum& other) {
  positions.add(other.positions);
  add_histogram(length_counts, other.length_counts);
  add_histogram(avg_quality_counts, other.avg_quality_counts);
  total_sequences += other.total_sequences;
  total_bases += other.total_bases;
  gc_bases += other.gc_bases;
}

void add_histogram(Histogram& total, const Histogram& part) {
  for (const auto& entry : part) total[entry.first] += entry.second;
}

CountRows sorted_counts(const Histogram& histogram) {
  CountRows rows(histogram.begin(), histogram.end());
  std::sort(rows.begin(), rows.end());
  return rows;
}

namespace {

BasicStats basic_stats(const Accum& accum) {
  BasicStats stats{static_cast<double>(accum.total_sequences),
                   static_cast<double>(accum.total_bases),
                   0,
                   std::nullopt,
                   0,
                   std::nullopt};
  if (!accum.length_counts.empty()) {
    int shortest = accum.length_counts.begin()->first;
    int longest = shortest;
    uint64_t weighted = 0;
    uint64_t reads = 0;
    for (const auto& entry : accum.length_counts) {
      shortest = std::min(shortest, entry.first);
      longest = std::max(longest, entry.first);
      weighted += static_cast<uint64_t>(entry.first) * entry.second;
      reads += entry.second;
    }
    stats.seq_len_min = shortest;
    stats.seq_len_max = longest;
    stats.seq_len_mean = static_cast<double>(weighted) / static_cast<double>(reads);
  }
  if (accum.total_bases > 0)
    stats.gc_percent = static_cast<double>(accum.gc_bases) * 100.0 /
                       static_cast<double>(accum.total_bases);
  return stats;
}

}  // namespace

EndTables end_tables(const Accum& accum) {
  EndTables tables;
  tables.basic_stats = basic_stats(accum);
  std::vector<ContentRow>& content = tables.per_base_content;
  accum.positions.for_each_group([&](const PositionSpan& span, const PositionCounts& counts) {
    const int first = static_cast<int>(span.first);
    const int last = static_cast<int>(span.last);
    QualityRow row{first, std::nullopt, counts.depth, last};
    if (counts.depth > 0)
      row.mean_q = static_cast<double>(counts.quality_sum) / static_cast<double>(counts.depth);
    tables.per_base_quality.push_back(row);
    uint64_t total = 0;
    for (const uint64_t count : counts.base_counts) total += count;
    const double denominator = total > 0 ? static_cast<double>(total) : 1.0;
    for (size_t byte = 0; byte < 256; ++byte)
      if (counts.base_counts[byte] > 0)
        content.push_back({first, static_cast<char>(byte), counts.base_counts[byte],
                           static_cast<double>(counts.base_counts[byte]) / denominator, last});
  });
  tables.length_distribution = sorted_counts(accum.length_counts);
  tables.avg_read_quality = sorted_counts(accum.avg_quality_counts);
  return tables;
}

}  // namespace tolp_internal
