/*
 * Adds up the counters of separate tallies field by field and counts adapter tails by prefix in a
 * hash map. PreprocessCounts::add passes the sum down to the records, each mate and each mate's
 * tails. Since merging is plain addition, its order does not change a total, and most_common sorts
 * the unordered tails so that its result does not depend on it either.
 */
#include "ops/preprocess_counts.h"

#include <algorithm>
#include <cstring>

namespace tolp_internal {

// Entries must follow TrimStep's order; a missing one would leave a null pointer at the end.
const char* const kTrimStepNames[kTrimStepCount] = {
    "poly_g", "quality_5", "quality_3", "adapter", "read_through", "umi", "front", "tail"};

const char* const kAdapterCutNames[kAdapterCutCount] = {"overlap", "mates", "adapter", "partial",
                                                        "short_end"};

void MateCounts::add(const MateCounts& other) {
  reads_in += other.reads_in;
  bases_in += other.bases_in;
  reads_out += other.reads_out;
  bases_out += other.bases_out;
  unpaired_reads += other.unpaired_reads;
  unpaired_bases += other.unpaired_bases;
  for (size_t s = 0; s < kTrimStepCount; ++s) {
    steps[s].reads += other.steps[s].reads;
    steps[s].bases += other.steps[s].bases;
  }
  for (size_t k = 0; k < kAdapterCutCount; ++k) cuts[k] += other.cuts[k];
  indel_cuts += other.indel_cuts;
  umi_reads += other.umi_reads;
}

void RecordCounts::add(const RecordCounts& other) {
  input += other.input;
  output += other.output;
  too_short += other.too_short;
  too_long += other.too_long;
  too_many_n += other.too_many_n;
  low_complexity += other.low_complexity;
}

size_t TailTally::KeyHash::operator()(const Key& key) const {
  // FNV-1a over the used bases and the length.
  uint64_t hash = 1469598103934665603ull ^ key.length;
  for (size_t i = 0; i < key.length; ++i) {
    hash ^= static_cast<unsigned char>(key.bases[i]);
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

void TailTally::count(const char* tail, size_t length) {
  if (length < kMinTail) return;
  // The key starts zero-filled and equality compares the whole array, so bytes past the length
  // must stay zero for equal short tails to share an entry. A 35-base tail is keyed by its first
  // 20 bases, a 12-base tail by all 12.
  Key key;
  key.length = static_cast<uint8_t>(std::min(length, kTailPrefix));
  std::memcpy(key.bases.data(), tail, key.length);
  ++counts_[key];
}

void TailTally::add(const TailTally& other) {
  for (const auto& entry : other.counts_) counts_[entry.first] += entry.second;
}

std::vector<TailCount> TailTally::most_common(size_t n) const {
  std::vector<TailCount> all;
  all.reserve(counts_.size());
  for (const auto& entry : counts_)
    all.push_back({std::string(entry.first.bases.data(), entry.first.length), entry.second});
  const auto before = [](const TailCount& a, const TailCount& b) {
    return a.reads != b.reads ? a.reads > b.reads : a.sequence < b.sequence;
  };
  const size_t keep = std::min(n, all.size());
  // Only the first `keep` places need sorting; the rest are cut off below.
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep), all.end(),
                    before);
  all.resize(keep);
  return all;
}

void PreprocessCounts::add(const PreprocessCounts& other) {
  records.add(other.records);
  for (size_t m = 0; m < mates.size(); ++m) {
    mates[m].add(other.mates[m]);
    tails[m].add(other.tails[m]);
  }
}

}  // namespace tolp_internal
