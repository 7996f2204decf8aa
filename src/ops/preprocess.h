// Preprocessing of single-end reads or pairs in one pass: a UMI is moved
// into the read names, fixed numbers of bases, read-through of short
// inserts, poly-G tails, quality at both ends and a 3' adapter are
// trimmed, then reads too short, too long, with too many N or of low
// complexity are dropped (pairs as a whole, the surviving mate optionally
// kept apart). Returns what was trimmed and dropped.
#ifndef TOLP_OPS_PREPROCESS_H
#define TOLP_OPS_PREPROCESS_H

#include <limits>
#include <string>
#include <vector>

#include "ops/preprocess_counts.h"
#include "ops/preprocess_umi.h"

namespace tolp_internal {

// Where the adapters come from: found in the first reads of the run,
// given (none given: pairs are trimmed by their overlap alone), or no
// adapter trimming at all (neither adapter nor read-through).
enum class AdapterChoice { detect, given, off };

struct PreprocessSettings {
  // The R function and the program detect unless told otherwise; here the
  // default keeps to what `adapter` holds.
  AdapterChoice adapter_choice = AdapterChoice::given;
  std::vector<std::string> adapter;  // given: one for every mate, or R1's and R2's
  double error_rate = 0.1;           // of the adapter search
  int min_overlap = 3;               // of the adapter search
  bool indels = true;                // the adapter search allows insertions and deletions
  bool check_pairs = true;           // pairs: names must agree and both inputs end together
  int quality_cutoff = 20;           // 3' end; 0 = off
  int quality_cutoff_5 = 0;          // 5' end; 0 = off
  int min_length = 15;               // 0 = off
  double max_n = std::numeric_limits<double>::infinity();
  bool poly_g = false;
  UmiSettings umi;                   // none: names stay as they are
  // Bases cut off every read before any step judges it: one number for
  // every mate, or R1's and R2's.
  std::vector<int> trim_front{0};
  std::vector<int> trim_tail{0};
  double max_length = std::numeric_limits<double>::infinity();  // a whole number; infinite = off
  double low_complexity = 0;  // least share of bases that differ from the next; 0 = off
};

// How many of the most common adapter tails are reported per mate.
constexpr size_t kReportedTails = 5;

// The adapter a mate was trimmed with, and how it was chosen.
struct AdapterUsed {
  std::string sequence;  // empty: none
  std::string source;    // "given", "overlap", "known" or "kmer" (detected so), "none", "off"
  std::string name;      // the known adapter it is, or ""
  uint64_t reads = 0;    // detected: sampled reads that showed it
  uint64_t sampled = 0;  // detected: reads sampled
};

struct PreprocessResult {
  bool paired = false;
  std::vector<AdapterUsed> adapters_used;      // one per input
  RecordCounts records;
  std::vector<MateCounts> mates;               // one per input
  std::vector<std::vector<TailCount>> adapters;  // per mate, most common first
};

// Throws the message of the first argument that is unusable; opens nothing.
void check_preprocess_arguments(const std::vector<std::string>& input,
                                const std::vector<std::string>& output,
                                const std::vector<std::string>& unpaired,
                                const PreprocessSettings& settings);

PreprocessResult preprocess_reads(const std::vector<std::string>& input,
                                  const std::vector<std::string>& output,
                                  const std::vector<std::string>& unpaired,
                                  const PreprocessSettings& settings, int threads);

}  // namespace tolp_internal

#endif
