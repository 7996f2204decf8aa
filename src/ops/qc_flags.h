// Pass / warn / fail flags of the quality-control modules, named and
// graded as FastQC 0.11.9 grades them. Each module reduces one read end's
// tables to a value and compares it with the limits of one table: the
// defaults are FastQC's, a host may pass its own or read them from a
// FastQC limits file (lines `name warn|error|ignore value`).
//
// The input of an end holds the columns of its tables as both hosts have
// them (the native summary tables, R's data frames), so the grading is the
// same code for the program and for R.
#ifndef TOLP_OPS_QC_FLAGS_H
#define TOLP_OPS_QC_FLAGS_H

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace tolp_internal {

// How a value crosses a limit. FastQC compares the per-sequence quality
// mode with <=, every other measure strictly.
enum class QcComparison { kBelow, kAtOrBelow, kAbove };

// "<", "<=" or ">": how the limits table shows a comparison.
const char* qc_comparison_text(QcComparison comparison);

// One measure of the limits table. `name` is FastQC's name in its limits
// file; `ignore_name` the name its `ignore` line uses (a module with two
// measures has one ignore line). A module left out is not graded at all.
struct QcLimit {
  const char* module;
  const char* name;
  const char* ignore_name;
  const char* measure;
  QcComparison comparison;
  double warn;
  double fail;
  bool ignore;
};

// FastQC 0.11.9's default limits, in the order of its report (a module's
// headline measure first). The sequence length limits are in FastQC's
// file but, as in FastQC, the module's rule does not read them: it warns
// when reads differ in length and fails when a read has no bases.
inline constexpr std::array<QcLimit, 11> kFastqcLimits = {{
    {"Per base sequence quality", "quality_base_median", "quality_base",
     "lowest median of the scores at a position", QcComparison::kBelow, 25, 20, false},
    {"Per base sequence quality", "quality_base_lower", "quality_base",
     "lowest lower quartile of the scores at a position", QcComparison::kBelow, 10, 5, false},
    {"Per tile sequence quality", "tile", "tile",
     "largest difference of a tile's mean score from all tiles' mean at a position",
     QcComparison::kAbove, 5, 10, false},
    {"Per sequence quality scores", "quality_sequence", "quality_sequence",
     "most common mean score of a read (rounded down)", QcComparison::kAtOrBelow, 27, 20, false},
    {"Per base sequence content", "sequence", "sequence",
     "largest A-T or G-C difference at a position (% of A, C, G, T)", QcComparison::kAbove, 10, 20,
     false},
    {"Per sequence GC content", "gc_sequence", "gc_sequence",
     "reads off the theoretical GC distribution (% of reads)", QcComparison::kAbove, 15, 30, false},
    {"Per base N content", "n_content", "n_content", "largest share of N at a position (%)",
     QcComparison::kAbove, 5, 20, false},
    {"Sequence Length Distribution", "sequence_length", "sequence_length",
     "number of read lengths (warn when more than one, fail when a read has none)",
     QcComparison::kAbove, 1, 1, false},
    {"Sequence Duplication Levels", "duplication", "duplication",
     "reads remaining after deduplication (%)", QcComparison::kBelow, 70, 50, false},
    {"Overrepresented sequences", "overrepresented", "overrepresented",
     "largest share of the reads held by one sequence (%)", QcComparison::kAbove, 0.1, 1, false},
    {"Adapter Content", "adapter", "adapter",
     "largest share of reads with one adapter by a position (%)", QcComparison::kAbove, 5, 10,
     false},
}};

// A limits table: kFastqcLimits with a host's values. Each row keeps the
// module, names, measure and comparison of the default row at its index.
using QcLimits = std::array<QcLimit, kFastqcLimits.size()>;

// The row of `name` ("quality_base_median"), or -1.
int qc_limit_index(const std::string& name);

// A host's values of one row, by FastQC's name.
struct QcLimitValues {
  std::string name;
  double warn;
  double fail;
  bool ignore;
};

// The table of a host's rows, one for each name of kFastqcLimits: an
// unknown, repeated or missing name, a limit that is not a finite number,
// or measures of one module of which only some are ignored throw
// ArgumentError naming the row.
QcLimits qc_limits_from(const std::vector<QcLimitValues>& rows);

// The defaults overridden by the lines of a FastQC limits file: blank lines
// and lines starting with `#` are skipped; a line is `name`, `warn`,
// `error` or `ignore`, and a number, separated by white space. Names of
// modules tolp does not have (FastQC's `kmer`) are accepted and unused.
// A malformed line throws FormatError naming `path` and the line.
QcLimits read_fastqc_limits(std::istream& in, const std::string& path);
QcLimits read_fastqc_limits_file(const std::string& path);

// The tables of one read end, as columns. A table that was not measured is
// nullopt and its module has no data; so has a module whose table has no
// rows (no reads; no tiles in the read names), except that an end with
// reads and no over-represented sequence has the value 0.
//
// FastQC grades the per-position modules by its groups of positions
// (fastqc_groups of the longest read, ops/position_groups.h; for adapters,
// of the last position a k-mer can start at): a group's value is the mean
// of its positions' values, or for base counts the shares of their sums.
// Rows are put in the group of their first position.
struct QcEndInput {
  double reads = 0;  // reads tabulated

  struct KeyCount {
    double key;
    double count;
  };
  // Read length, reads; its longest length decides the groups of positions
  // (without it, the last position of a table).
  std::optional<std::vector<KeyCount>> lengths;

  struct BaseQuality {
    int position;
    double lower_quartile;
    double median;
  };
  std::optional<std::vector<BaseQuality>> base_quality;

  struct TileDeviation {
    std::string tile;
    int position;
    double deviation;
  };
  std::optional<std::vector<TileDeviation>> tile_deviation;

  std::optional<std::vector<KeyCount>> sequence_quality;  // mean score rounded down, reads

  struct BaseCount {
    int position;
    char base;
    double count;
  };
  std::optional<std::vector<BaseCount>> base_content;

  struct GcCount {
    double count;
    double theoretical;
  };
  std::optional<std::vector<GcCount>> sequence_gc;  // per GC percentage

  std::optional<double> remaining_percent;  // after deduplication
  std::optional<std::vector<double>> overrepresented_percent;

  struct AdapterShare {
    std::string adapter;
    int position;
    double fraction;  // of the reads
  };
  std::optional<std::vector<AdapterShare>> adapter_content;
};

enum class QcStatus { kPass, kWarn, kFail, kNoData };

const char* qc_status_name(QcStatus status);  // "pass", "warn", "fail", "no data"

// One module of one end. `value` is the measure that decided the status
// (for a module with two measures, the first that reached the worst
// status; the first measure when it passes); nullopt without data.
struct QcFlag {
  const char* module;
  std::optional<double> value;
  QcStatus status;
};

// One flag per module that the limits do not ignore, in FastQC's order.
std::vector<QcFlag> qc_flags(const QcEndInput& end, const QcLimits& limits);

}  // namespace tolp_internal

#endif
