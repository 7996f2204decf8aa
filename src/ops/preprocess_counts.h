// What preprocessing counts while it runs: records kept and dropped, reads
// and bases per mate, what each trimming step removed, and the adapter
// tails seen. Every figure is a sum, so the per-thread counts of a
// parallel run add up to the same totals however the reads were split.
#ifndef TOLP_OPS_PREPROCESS_COUNTS_H
#define TOLP_OPS_PREPROCESS_COUNTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolp_internal {

// The trimming steps, in the order of the report (not the order they run).
enum TrimStep : size_t { kPolyG, kQuality5, kQuality3, kAdapter, kReadThrough, kTrimStepCount };

// The report's name of each step, indexed by TrimStep.
extern const char* const kTrimStepNames[kTrimStepCount];

struct StepCount {
  uint64_t reads = 0;  // reads the step shortened
  uint64_t bases = 0;  // bases it removed beyond the earlier steps
};

// One mate's counts (the only mate of single-end input).
struct MateCounts {
  uint64_t reads_in = 0;
  uint64_t bases_in = 0;
  uint64_t reads_out = 0;  // written to the output
  uint64_t bases_out = 0;
  uint64_t unpaired_reads = 0;  // written to the unpaired output
  uint64_t unpaired_bases = 0;
  std::array<StepCount, kTrimStepCount> steps{};  // over every input read, kept or not

  void add(const MateCounts& other);
};

// Records are pairs for paired input, else reads. Every input record is
// written or dropped for exactly one reason.
struct RecordCounts {
  uint64_t input = 0;
  uint64_t output = 0;
  uint64_t too_short = 0;
  uint64_t too_many_n = 0;

  void add(const RecordCounts& other);
};

struct TailCount {
  std::string sequence;
  uint64_t reads;
};

// How often each adapter tail was cut off, keyed by the tail's first
// kTailPrefix bases. Keys are fixed-size values, so counting a tail never
// allocates once its key is known.
class TailTally {
 public:
  static constexpr size_t kMinTail = 8;
  static constexpr size_t kTailPrefix = 20;

  // Counts the tail seq[0, length) when it is at least kMinTail long.
  void count(const char* tail, size_t length);
  void add(const TailTally& other);
  // Up to `n` tails, most frequent first and equal counts by sequence.
  std::vector<TailCount> most_common(size_t n) const;

 private:
  struct Key {
    std::array<char, kTailPrefix> bases{};
    uint8_t length = 0;
    bool operator==(const Key& other) const {
      return length == other.length && bases == other.bases;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  std::unordered_map<Key, uint64_t, KeyHash> counts_;
};

// The counts of one thread, or of the whole run once combined.
struct PreprocessCounts {
  RecordCounts records;
  std::array<MateCounts, 2> mates;
  std::array<TailTally, 2> tails;

  void add(const PreprocessCounts& other);
};

}  // namespace tolp_internal

#endif
