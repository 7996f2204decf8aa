// Sequence duplication of one read end, counted as FastQC does: the
// distinct sequences among the first reads (by read number) are tracked,
// their occurrences are counted through the whole input, and the levels of
// the untracked remainder are estimated from the tracked ones.
//
// The tracked set is fixed by read number, never by which thread got
// which reads first: each thread keeps the sequences of the tracked reads
// it meets; when the last tracked read has been counted, the thread that
// counted it merges every thread's share into one table, which from then
// on is only read. Later reads met before that moment are kept aside and
// looked up at the end, so the counts are the same at every thread count.
#ifndef TOLP_OPS_DUPLICATION_H
#define TOLP_OPS_DUPLICATION_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/sequence_table.h"

namespace tolp_internal {

// Reads (by read number) whose distinct sequences are tracked.
constexpr uint64_t kTrackedReads = 100000;

// The part of a read's sequence that is counted: reads longer than 75
// bases are counted by their first 50, so that errors towards the end of
// long reads do not make every read unique.
std::string_view duplication_key(std::string_view sequence);

// One thread's share of the counting; only its own thread writes it.
struct DuplicationPart {
  SequenceTable tracked;        // sequences of tracked reads, with their counts
  std::vector<uint64_t> later;  // per entry of the merged table: later reads
  struct Pending {
    uint64_t hash;
    size_t offset;
    uint32_t length;
  };
  std::vector<Pending> pending;  // later reads met before the merge
  std::string pending_bytes;
  uint64_t tracked_reads = 0;
  uint64_t reads = 0;
  bool enrolled = false;
};

// Tracked sequences with their counts through the whole input.
struct CountedSequences {
  SequenceTable sequences;
  uint64_t tracked_reads = 0;  // reads among the tracked read numbers
  uint64_t reads = 0;          // every read counted
};

class DuplicationCounter {
 public:
  explicit DuplicationCounter(uint64_t tracked_limit = kTrackedReads)
      : tracked_limit_(tracked_limit) {}
  DuplicationCounter(const DuplicationCounter&) = delete;
  DuplicationCounter& operator=(const DuplicationCounter&) = delete;

  // Counts read number `index`, whose sequence is `sequence` or nothing
  // when the read is left out. Every read number is to be passed once,
  // from any thread, each thread with its own part.
  void count(DuplicationPart& part, std::optional<std::string_view> sequence, uint64_t index);

  // Once the run is over: the tracked sequences and their counts.
  CountedSequences finish();

 private:
  void merge_tracked();

  const uint64_t tracked_limit_;
  std::atomic<uint64_t> tracked_seen_{0};
  std::atomic<const SequenceTable*> merged_view_{nullptr};
  SequenceTable merged_;
  std::mutex parts_mutex_;
  std::vector<DuplicationPart*> parts_;
};

struct DuplicationRow {
  // "1" .. "9", ">10" (10 to 50 copies), ">50" (51 to 100), ">100", ">500",
  // ">1k", ">5k" (5,001 to 10,000), ">10k" (more)
  const char* level;
  double distinct_percent;  // of the distinct sequences
  double reads_percent;     // of the reads
};

struct DuplicationFigures {
  std::vector<DuplicationRow> rows;  // every level, or none without reads
  uint64_t tracked_reads = 0;
  uint64_t distinct_sequences = 0;  // among the tracked reads
  // Share of the reads that would remain after deduplication.
  std::optional<double> remaining_percent;
};

DuplicationFigures duplication_figures(const CountedSequences& counted);

}  // namespace tolp_internal

#endif
