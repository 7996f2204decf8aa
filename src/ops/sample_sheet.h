// A sample sheet for demultiplexing: one row per sample, its name and the
// indexes that identify its reads (the i7 and i5 index reads, inline
// barcodes at the start of R1 and R2). Sheets come from strangers, so
// everything in one is checked before use: names that go into paths
// through `{sample}`, indexes, lengths, duplicates, and whether the
// indexes stay apart at the mismatches a run will allow. Every refusal is
// an ArgumentError naming the sheet, the line (or row) and the value.
//
// Text accepted by parse_sample_sheet:
// - CSV or TSV, told apart by the header line (a tab in it: TSV);
// - header names in any letter case: `sample` or `sample_id`, `i7` or
//   `index`, `i5` or `index2`, `barcode1`, `barcode2`; other columns are
//   ignored, a known column named twice is refused;
// - blank lines (also lines of separators only) and lines starting with
//   `#` are skipped; CR LF line ends are accepted; fields are trimmed of
//   surrounding spaces and of one pair of enclosing double quotes (as R's
//   write.csv writes them); quoted separators are not supported;
// - an Illumina sample sheet v1: when the first line is a `[Section]`,
//   every line up to and including `[Data]` is skipped, the header follows
//   it and the rows end at the next `[...]` line;
// - a row with fewer fields than the header is refused, extra fields are
//   accepted only when empty (spreadsheets add trailing separators).
#ifndef TOLP_OPS_SAMPLE_SHEET_H
#define TOLP_OPS_SAMPLE_SHEET_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolp_internal {

// The index columns a sheet may have, in the order they are listed.
enum class IndexColumn { kI7 = 0, kI5 = 1, kBarcode1 = 2, kBarcode2 = 3 };
constexpr std::size_t kIndexColumns = 4;

// The column's name as a sheet and the R data frame spell it ("i7", ...).
const char* index_column_name(IndexColumn column);

// Limits that keep a stranger's sheet small.
constexpr std::size_t kMaxSampleNameBytes = 200;
constexpr std::size_t kMaxIndexBases = 64;
constexpr std::size_t kMaxSampleRows = 100000;
constexpr std::size_t kMaxSampleSheetBytes = 64u << 20;

struct SampleSheetRow {
  std::string sample;
  // By IndexColumn; empty for a column the sheet does not have.
  std::array<std::string, kIndexColumns> indexes;
  // 1-based line of the text, or row of a data frame.
  std::size_t line = 0;
};

struct SampleSheet {
  // Where the sheet came from (a path, "samples"), for messages.
  std::string source;
  // "line" for a text, "row" for a data frame.
  std::string place = "line";
  std::array<bool, kIndexColumns> has_column{};
  std::vector<SampleSheetRow> rows;

  const std::string& index(std::size_t row, IndexColumn column) const {
    return rows[row].indexes[static_cast<std::size_t>(column)];
  }
  bool has(IndexColumn column) const { return has_column[static_cast<std::size_t>(column)]; }
};

// The column a header name stands for: 0 for the sample name, 1 + the
// IndexColumn for an index, -1 for a column the sheet may have but tolp
// does not read.
int sample_sheet_column(std::string_view header_name);

// Reads and checks a sheet's text (check_sample_sheet); `source` names it
// in messages.
SampleSheet parse_sample_sheet(std::string_view text, const std::string& source);

// Reads the file at `path` (at most kMaxSampleSheetBytes; OpenError when
// it cannot be read) and parses it.
SampleSheet read_sample_sheet_file(const std::string& path);

// A sheet from named columns of equal length (a data frame); names are
// header names as for a text. Checked like a parsed sheet.
SampleSheet sample_sheet_from_columns(const std::vector<std::string>& names,
                                      const std::vector<std::vector<std::string>>& columns,
                                      const std::string& source);

// The checks every sheet passes: at least one row and one index column,
// safe sample names of at most kMaxSampleNameBytes, indexes of A, C, G, T
// and N only (upper case: reads are compared byte for byte; IUPAC codes
// other than N would silently match nothing) of at most kMaxIndexBases and
// of one length per column, no empty field, no sample named twice, no two
// rows with the same indexes.
void check_sample_sheet(const SampleSheet& sheet);

// The mismatches a run allows per index read: the first value for i7 and
// barcode1, the second for i5 and barcode2. One value applies to both.
struct IndexMismatches {
  int first = 1;
  int second = 1;
  int of(IndexColumn column) const {
    return column == IndexColumn::kI7 || column == IndexColumn::kBarcode1 ? first : second;
  }
};

// From the values the user gave (one or two, each 0 to kMaxIndexBases).
IndexMismatches index_mismatches(const std::vector<int>& values);

// Refuses a sheet in which two samples could claim one read: for every
// index column used, their Hamming distance is at most twice the
// mismatches allowed for it (N counts as a mismatch, also against N).
// The message names both samples, their indexes and distances.
void check_unambiguous(const SampleSheet& sheet, const IndexMismatches& mismatches);

// The sheet with every i5 reverse-complemented: the i5 as the instrument
// reads it when the sheet gives it in the forward strand.
SampleSheet reverse_complement_i5(SampleSheet sheet);

}  // namespace tolp_internal

#endif
