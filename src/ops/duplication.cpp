#include "ops/duplication.h"

#include <map>

namespace tolp_internal {

std::string_view duplication_key(std::string_view sequence) {
  return sequence.size() > 75 ? sequence.substr(0, 50) : sequence;
}

void DuplicationCounter::count(DuplicationPart& part, std::optional<std::string_view> sequence,
                               uint64_t index) {
  if (!part.enrolled) {
    std::lock_guard<std::mutex> lock(parts_mutex_);
    parts_.push_back(&part);
    part.enrolled = true;
  }
  if (index < tracked_limit_) {
    if (sequence) {
      const std::string_view key = duplication_key(*sequence);
      ++part.tracked.count(part.tracked.insert(key, sequence_hash(key)));
      ++part.tracked_reads;
      ++part.reads;
    }
    // The release half publishes this thread's table to the merging
    // thread; the acquire half lets the last one see every other table.
    if (tracked_seen_.fetch_add(1, std::memory_order_acq_rel) + 1 == tracked_limit_)
      merge_tracked();
    return;
  }
  if (!sequence) return;
  ++part.reads;
  const std::string_view key = duplication_key(*sequence);
  const uint64_t hash = sequence_hash(key);
  const SequenceTable* merged = merged_view_.load(std::memory_order_acquire);
  if (merged == nullptr) {
    part.pending.push_back({hash, part.pending_bytes.size(), static_cast<uint32_t>(key.size())});
    part.pending_bytes.append(key.data(), key.size());
    return;
  }
  const size_t entry = merged->find(key, hash);
  if (entry == SequenceTable::kAbsent) return;
  if (part.later.size() < merged->size()) part.later.resize(merged->size(), 0);
  ++part.later[entry];
}

// Runs once, on the thread that counted the last tracked read (or in
// finish() when the input had fewer): no thread writes a tracked table
// any more, and none reads the merged one before it is published.
void DuplicationCounter::merge_tracked() {
  std::lock_guard<std::mutex> lock(parts_mutex_);
  for (const DuplicationPart* part : parts_) {
    const SequenceTable& tracked = part->tracked;
    for (size_t e = 0; e < tracked.size(); ++e)
      merged_.count(merged_.insert(tracked.sequence(e), tracked.hash(e))) += tracked.count(e);
  }
  merged_view_.store(&merged_, std::memory_order_release);
}

CountedSequences DuplicationCounter::finish() {
  if (merged_view_.load(std::memory_order_acquire) == nullptr) merge_tracked();
  CountedSequences counted;
  for (const DuplicationPart* part : parts_) {
    for (size_t e = 0; e < part->later.size(); ++e) merged_.count(e) += part->later[e];
    for (const DuplicationPart::Pending& pending : part->pending) {
      const std::string_view key(part->pending_bytes.data() + pending.offset, pending.length);
      const size_t entry = merged_.find(key, pending.hash);
      if (entry != SequenceTable::kAbsent) ++merged_.count(entry);
    }
    counted.tracked_reads += part->tracked_reads;
    counted.reads += part->reads;
  }
  counted.sequences = std::move(merged_);
  merged_ = SequenceTable();
  return counted;
}

namespace {

// Distinct sequences seen `level` times each, corrected for those that the
// tracked reads would have missed: a sequence occurring `level` times in
// `reads` reads escapes the first `tracked_reads` with the probability
// computed here.
double corrected_distinct(uint64_t tracked_reads, uint64_t reads, uint64_t level,
                          uint64_t observed) {
  if (tracked_reads == reads || reads - observed < tracked_reads) return observed;
  double p_missed = 1;
  // Below this, the correction would add less than a hundredth of a sequence.
  const double negligible = 1.0 - observed / (observed + 0.01);
  for (uint64_t i = 0; i < tracked_reads; ++i) {
    const double left = static_cast<double>(reads - i);
    p_missed *= (left - static_cast<double>(level)) / left;
    if (p_missed < negligible) {
      p_missed = 0;
      break;
    }
  }
  return observed / (1 - p_missed);
}

constexpr const char* kLevels[] = {"1",   "2",    "3",    "4",    "5",   "6",
                                   "7",   "8",    "9",    ">10",  ">50", ">100",
                                   ">500", ">1k", ">5k",  ">10k"};
constexpr size_t kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);

// FastQC's bins: a label ">n" holds the levels above the previous bound up
// to and including the next one (">10" is 10 to 50 copies, ">50" is 51 to
// 100, ... ">5k" is 5,001 to 10,000, ">10k" above).
size_t level_slot(uint64_t level) {
  if (level > 10000) return 15;
  if (level > 5000) return 14;
  if (level > 1000) return 13;
  if (level > 500) return 12;
  if (level > 100) return 11;
  if (level > 50) return 10;
  if (level >= 10) return 9;
  return static_cast<size_t>(level - 1);
}

}  // namespace

DuplicationFigures duplication_figures(const CountedSequences& counted) {
  DuplicationFigures figures;
  figures.tracked_reads = counted.tracked_reads;
  figures.distinct_sequences = counted.sequences.size();
  if (counted.sequences.size() == 0) return figures;
  // Ordered by level, so the sums below add in the same order every run.
  std::map<uint64_t, uint64_t> sequences_at_level;
  for (size_t e = 0; e < counted.sequences.size(); ++e)
    ++sequences_at_level[counted.sequences.count(e)];
  double distinct[kLevelCount] = {};
  double reads[kLevelCount] = {};
  double distinct_total = 0;
  double reads_total = 0;
  for (const auto& [level, observed] : sequences_at_level) {
    const double estimate =
        corrected_distinct(counted.tracked_reads, counted.reads, level, observed);
    const size_t slot = level_slot(level);
    distinct[slot] += estimate;
    reads[slot] += estimate * static_cast<double>(level);
    distinct_total += estimate;
    reads_total += estimate * static_cast<double>(level);
  }
  for (size_t slot = 0; slot < kLevelCount; ++slot)
    figures.rows.push_back(
        {kLevels[slot], 100 * distinct[slot] / distinct_total, 100 * reads[slot] / reads_total});
  figures.remaining_percent = 100 * distinct_total / reads_total;
  return figures;
}

}  // namespace tolp_internal
