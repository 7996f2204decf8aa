// Quality-control statistics of one read end, gathered read by read on one
// thread, combined across threads, and turned into native tables whose
// rows are sorted so that a result never depends on the thread count.
#ifndef TOLP_OPS_SUMMARY_ACCUM_H
#define TOLP_OPS_SUMMARY_ACCUM_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/read.h"
#include "ops/binned_positions.h"

namespace tolp_internal {

// (key, count) of a histogram, sorted by key.
using CountRows = std::vector<std::pair<int, uint64_t>>;

// Reads by an integer key (a read length, a rounded mean score, an insert
// size). Keys below kDenseKeys, which short reads never leave, are counted
// in a flat array: a hash-map increment per read cost more than the
// array's merging and scanning at the end. Others go to a hash map.
class Histogram {
 public:
  static constexpr int kDenseKeys = 1024;

  void add(int key) {
    if (key >= 0 && key < kDenseKeys)
      ++dense_[static_cast<size_t>(key)];
    else
      ++sparse_[key];
  }
  void add(const Histogram& other);
  // The keys with some count, sorted.
  CountRows rows() const;

 private:
  std::vector<uint64_t> dense_ = std::vector<uint64_t>(kDenseKeys, 0);
  std::unordered_map<int, uint64_t> sparse_;
};

// Where PositionCounts keeps the count of each byte: A, C, G, T and N
// trade slots with the bytes 0 to 4, every other byte keeps its own. With
// the score sum before them, the counts that nearly every base adds to
// share one cache line per position, where in byte order they spread over
// three: counting a base waited mostly on memory.
using BaseSlotTable = std::array<uint8_t, 256>;

// Slot of each byte itself (a one-to-one map of the 256 bytes).
constexpr BaseSlotTable slots_of_bytes() {
  BaseSlotTable slots{};
  for (size_t byte = 0; byte < 256; ++byte) slots[byte] = static_cast<uint8_t>(byte);
  const char first[] = {'A', 'C', 'G', 'T', 'N'};
  for (size_t slot = 0; slot < 5; ++slot) {
    slots[slot] = static_cast<uint8_t>(first[slot]);
    slots[static_cast<unsigned char>(first[slot])] = static_cast<uint8_t>(slot);
  }
  return slots;
}

// Slot where a base of a read is counted: letters count as upper case.
constexpr BaseSlotTable slots_of_bases() {
  BaseSlotTable slots = slots_of_bytes();
  for (size_t letter = 'a'; letter <= 'z'; ++letter) slots[letter] = slots[letter - 'a' + 'A'];
  return slots;
}

inline constexpr BaseSlotTable kSlotOfByte = slots_of_bytes();
inline constexpr BaseSlotTable kSlotOfBase = slots_of_bases();

// Counts of one position (or one bin of positions) of a read end, aligned
// so that the score sum and the first slots share a cache line
// (kSlotOfByte).
struct alignas(64) PositionCounts {
  uint64_t quality_sum = 0;  // sum of scores
  // bases of each byte value, letters upper-cased, in slot order; their
  // sum is the number of bases here
  std::array<uint64_t, 256> base_slots{};

  uint64_t count_of(unsigned char byte) const { return base_slots[kSlotOfByte[byte]]; }
  PositionCounts& operator+=(const PositionCounts& other);
};

struct Accum {
  BinnedPositions<PositionCounts> positions;
  Histogram length_counts;       // read length -> reads
  Histogram avg_quality_counts;  // rounded mean score of a read -> reads
  uint64_t total_sequences = 0;
  uint64_t total_bases = 0;

  // Adds one read; a read with no bases, or whose quality length differs
  // from its sequence length, is left out. score = max(byte - offset, 0).
  void add_read(const tolp::Read& read, int offset);
  // Adds another thread's statistics position by position.
  void add(const Accum& other);
};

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

struct EndTables {
  BasicStats basic_stats;
  std::vector<QualityRow> per_base_quality;
  std::vector<ContentRow> per_base_content;  // by position, then base byte
  CountRows length_distribution;
  CountRows avg_read_quality;
};

EndTables end_tables(const Accum& accum);

}  // namespace tolp_internal

#endif
