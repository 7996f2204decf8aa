// Assigning a read to a sample of a sheet by the indexes it carries.
//
// SampleAssigner is built once from a checked sheet and the mismatches a
// run allows, then only read: assign() is const and safe to call from many
// threads at once. For each index column the sheet uses, it keeps a hash
// map from every sequence within that column's mismatches of a sheet value
// to the values it is near (and at what distance), so a lookup costs one
// hash per index and no scan of the sheet.
//
// Mismatches are counted as check_unambiguous counts them: a read's byte
// matches a sheet base only when both are the same one of A, C, G, T. An N
// (or any other byte, lower case included) in the read is a mismatch
// against every sheet base, and an N in the sheet matches nothing. On a
// sheet that passed check_unambiguous no read is near two samples; on one
// that did not, a read near two samples comes out undetermined (kAmbiguous).
#ifndef TOLP_OPS_SAMPLE_ASSIGNER_H
#define TOLP_OPS_SAMPLE_ASSIGNER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ops/sample_sheet.h"

namespace tolp_internal {

constexpr std::size_t kUndetermined = static_cast<std::size_t>(-1);

// The most sequences the assigner keeps for one sheet (all columns). One
// 12-base value has 49 sequences within 1 mismatch and 1,105 within 2
// (N counts as a fifth letter of a read), so 384 dual-indexed samples at 2
// mismatches need under a million; 1,000 values at 3 mismatches would need
// 15 million and are refused with an ArgumentError.
constexpr std::size_t kMaxAssignerSequences = 4000000;

// The observed indexes of one read, by IndexColumn; only the columns the
// sheet uses are read.
using ObservedIndexes = std::array<std::string_view, kIndexColumns>;

enum class AssignmentOutcome {
  kAssigned,
  kWrongLength,  // an observed index is not as long as the sheet's column
  kNoMatch,      // no sample has every index within its mismatches
  kAmbiguous,    // near two samples (only on a sheet check_unambiguous refuses)
};

struct SampleAssignment {
  // Row of the sheet, or kUndetermined.
  std::size_t sample = kUndetermined;
  AssignmentOutcome outcome = AssignmentOutcome::kNoMatch;
  // By IndexColumn: the mismatches against the assigned sample's index;
  // -1 for a column the sheet does not use, and for all when undetermined.
  std::array<int, kIndexColumns> mismatches{-1, -1, -1, -1};
};

class SampleAssigner {
 public:
  // ArgumentError when the sequences to keep would exceed
  // kMaxAssignerSequences. The sheet is not kept.
  SampleAssigner(const SampleSheet& sheet, IndexMismatches mismatches);

  SampleAssignment assign(const ObservedIndexes& observed) const;

  // The index columns of the sheet, in IndexColumn order.
  const std::vector<IndexColumn>& columns() const { return used_; }
  std::size_t index_length(IndexColumn column) const {
    return columns_[static_cast<std::size_t>(column)].length;
  }

 private:
  struct Near {
    std::uint32_t value;  // into the column's distinct values
    int distance;
  };
  struct Column {
    std::size_t length = 0;
    std::unordered_map<std::string, std::vector<Near>> near;
  };
  using Combination = std::array<std::uint32_t, kIndexColumns>;
  struct CombinationHash {
    std::size_t operator()(const Combination& key) const;
  };

  std::vector<IndexColumn> used_;
  std::array<Column, kIndexColumns> columns_;
  // The distinct value of every used column (unused columns 0) -> row.
  std::unordered_map<Combination, std::size_t, CombinationHash> rows_;
};

// The index reads a read's name carries, as views into the name; i5 is
// empty when the name has only one index.
struct NameIndexes {
  std::string_view i7;
  std::string_view i5;
};

// Forms read, with or without the leading '@' and with any spaces or tabs
// between fields:
// - the Illumina comment `<read>:<Y|N>:<control>:<index>` as the last field
//   (`@A00:1:FC:1:1101:1000:2000 1:N:0:ACGTACGT+TTGACCAA`), the index split
//   on '+' into i7 and i5, or i7 alone (`1:N:0:ACGTACGT`, as bcl2fastq
//   writes it for one index);
// - the older form at the end of the first field, after its last '#' and up
//   to a `/<mate>` (`@HWI-ST:1:1:1:1#ACGTAC/1`), also split on '+'.
// An index is letters only: the sample number bcl2fastq writes in its place
// when there were no index reads (`1:N:0:1`, `#0/1`) is no index. Nothing
// for a name with neither form.
std::optional<NameIndexes> indexes_from_name(std::string_view name);

}  // namespace tolp_internal

#endif
