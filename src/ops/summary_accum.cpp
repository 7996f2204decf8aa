#include "ops/summary_accum.h"

#include <algorithm>
#include <cmath>

namespace tolp_internal {

void Accum::extend_to(size_t positions) {
  if (quality_sum.size() >= positions) return;
  quality_sum.resize(positions, 0);
  depth.resize(positions, 0);
  base_counts.resize(positions, std::array<uint64_t, 256>{});
}

void Accum::add_read(const tolp::Read& read, int offset) {
  const size_t len = read.sequence.size();
  if (len == 0 || read.quality.size() != len) return;
  ++total_sequences;
  total_bases += len;
  extend_to(len);
  uint64_t score_sum = 0;
  for (size_t j = 0; j < len; ++j) {
    unsigned char base = static_cast<unsigned char>(read.sequence[j]);
    if (base >= 'a' && base <= 'z') base = static_cast<unsigned char>(base - 'a' + 'A');
    ++base_counts[j][base];
    if (base == 'C' || base == 'G') ++gc_bases;
    const int value = static_cast<unsigned char>(read.quality[j]) - offset;
    const uint64_t score = value > 0 ? static_cast<uint64_t>(value) : 0;
    quality_sum[j] += score;
    score_sum += score;
    ++depth[j];
  }
  ++length_counts[static_cast<int>(len)];
  const double mean = static_cast<double>(score_sum) / static_cast<double>(len);
  ++avg_quality_counts[static_cast<int>(std::llround(mean))];
}

void Accum::add(const Accum& other) {
  extend_to(other.quality_sum.size());
  for (size_t j = 0; j < other.quality_sum.size(); ++j) {
    quality_sum[j] += other.quality_sum[j];
    depth[j] += other.depth[j];
    for (size_t byte = 0; byte < 256; ++byte) base_counts[j][byte] += other.base_counts[j][byte];
  }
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
  const size_t positions = accum.quality_sum.size();
  tables.per_base_quality.reserve(positions);
  for (size_t j = 0; j < positions; ++j) {
    QualityRow row{static_cast<int>(j + 1), std::nullopt, accum.depth[j]};
    if (accum.depth[j] > 0)
      row.mean_q = static_cast<double>(accum.quality_sum[j]) / static_cast<double>(accum.depth[j]);
    tables.per_base_quality.push_back(row);
  }
  for (size_t j = 0; j < positions; ++j) {
    const std::array<uint64_t, 256>& counts = accum.base_counts[j];
    uint64_t total = 0;
    for (const uint64_t count : counts) total += count;
    const double denominator = total > 0 ? static_cast<double>(total) : 1.0;
    for (size_t byte = 0; byte < 256; ++byte)
      if (counts[byte] > 0)
        tables.per_base_content.push_back({static_cast<int>(j + 1), static_cast<char>(byte),
                                           counts[byte],
                                           static_cast<double>(counts[byte]) / denominator});
  }
  tables.length_distribution = sorted_counts(accum.length_counts);
  tables.avg_read_quality = sorted_counts(accum.avg_quality_counts);
  return tables;
}

}  // namespace tolp_internal
