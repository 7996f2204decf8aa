// Preprocessing of single-end reads or pairs in one pass: read-through of
// short inserts, poly-G tails, quality at both ends and a 3' adapter are
// trimmed, then reads too short or with too many N are dropped (pairs as a
// whole, the surviving mate optionally kept apart). Returns what was
// trimmed and dropped.
#ifndef TOLP_OPS_PREPROCESS_H
#define TOLP_OPS_PREPROCESS_H

#include <limits>
#include <string>
#include <vector>

#include "ops/preprocess_counts.h"

namespace tolp_internal {

struct PreprocessSettings {
  std::vector<std::string> adapter;  // none, one for every mate, or R1's and R2's
  double error_rate = 0.1;           // of the adapter search
  int min_overlap = 3;               // of the adapter search
  int quality_cutoff = 20;           // 3' end; 0 = off
  int quality_cutoff_5 = 0;          // 5' end; 0 = off
  int min_length = 15;               // 0 = off
  double max_n = std::numeric_limits<double>::infinity();
  bool poly_g = false;
};

// How many of the most common adapter tails are reported per mate.
constexpr size_t kReportedTails = 5;

struct PreprocessResult {
  bool paired = false;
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
