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

// The trimming steps, in the order of the report (not the order they run:
// the UMI's bases, the fixed front and tail, then read-through, poly-G,
// quality and the adapter). Steps are only ever added at the end, so the
// report's first rows keep their place.
enum TrimStep : size_t {
  kPolyG,
  kQuality5,
  kQuality3,
  kAdapter,
  kReadThrough,
  kUmi,    // the bases a mate's UMI took, and those skipped before it
  kFront,  // a fixed number of bases off the 5' end
  kTail,   // a fixed number of bases off the 3' end
  kTrimStepCount
};

// The report's name of each step, indexed by TrimStep.
extern const char* const kTrimStepNames[kTrimStepCount];

// What fixed where the adapter was cut from a read, one per read at most;
// counted apart from the steps, which count what was removed.
enum AdapterCut : uint8_t {
  kCutOverlap,   // the mates' overlap (read-through) showed the insert's end
  kCutMates,     // the adapters of both mates, or one mate's whole adapter, agreed on it
  kCutAdapter,   // this read's own match of the whole adapter
  kCutPartial,   // its own match of the adapter's start, more than 3 bases, at the read's end
  kCutShortEnd,  // 1 to 3 adapter bases at the read's very end (one read in 64 by chance)
  kAdapterCutCount
};

// The report's name of each kind of cut, indexed by AdapterCut.
extern const char* const kAdapterCutNames[kAdapterCutCount];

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
  std::array<uint64_t, kAdapterCutCount> cuts{};   // reads whose adapter cut each kind fixed
  uint64_t indel_cuts = 0;  // of those, reads whose adapter alignment needed an indel
  uint64_t umi_reads = 0;   // reads whose record gave a whole UMI for the name, kept or not

  void add(const MateCounts& other);
};

// Records are pairs for paired input, else reads. Every input record is
// written or dropped for exactly one reason.
struct RecordCounts {
  uint64_t input = 0;
  uint64_t output = 0;
  uint64_t too_short = 0;
  uint64_t too_long = 0;
  uint64_t too_many_n = 0;
  uint64_t low_complexity = 0;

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
