/*
 * Turns the text of a sample sheet, a file or the columns of a data frame into a SampleSheet, and
 * throws on what it cannot use. The routes share their steps: header_columns maps header names to
 * column numbers and records in sheet.has_column which indexes are present, add_row files a row's
 * fields by those numbers, and check_sample_sheet judges the finished rows. has_column has to be
 * filled before that check, which validates indexes only in the columns marked there. Values are
 * copied into the rows, so a finished sheet does not point into its input.
 */
#include "ops/sample_sheet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "core/errors.h"
#include "core/name_checks.h"
#include "core/sequence.h"

namespace tolp_internal {

namespace {

// Column numbers as sample_sheet_column gives them: the sample is 0 and an IndexColumn is stored
// one higher, so i7 is 1 and barcode2 is 4.
constexpr int kSampleColumn = 0;
constexpr int kUnusedColumn = -1;
constexpr std::string_view kIndexLetters = "ACGTN";

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The result is a view into the argument, so it must not outlive the characters behind it. A text
// of blanks only gives an empty view.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A field as a spreadsheet or write.csv gives it: spaces around, maybe one
// pair of double quotes around the value.
std::string field_value(std::string_view field) {
  std::string_view value = trimmed(field);
  // The size test keeps a lone quote from counting as both ends of a pair. Blanks just inside the
  // quotes are removed as well.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = trimmed(value.substr(1, value.size() - 2));
  return std::string(value);
}

// Empty fields are kept so that positions match the header's: a,,b gives three fields, and a
// trailing separator adds an empty last one.
std::vector<std::string> split_fields(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(separator, start);
    // For the last field end is npos; the length is then larger than what is left and substr cuts
    // it to the end of the line.
    fields.push_back(field_value(line.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

// The view points into the text given to lines_of, which must outlive it.
struct TextLine {
  std::string_view text;  // without its line end
  std::size_t number;
};

// Lines are numbered from 1 and blank ones are counted, so the numbers in messages match what an
// editor shows. A line feed at the very end of the text starts no further line.
std::vector<TextLine> lines_of(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  std::size_t number = 1;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, number++});
    start = end + 1;
  }
  return lines;
}

// Blank, separators only, or a comment.
bool is_skipped(std::string_view line) {
  // The test sees the raw line, before fields are split and quotes removed, so a first field that
  // is quoted and holds a # does not make the line a comment.
  const std::string_view value = trimmed(line);
  if (value.empty() || value.front() == '#') return true;
  return value.find_first_not_of(",\t ") == std::string_view::npos;
}

bool is_section(std::string_view line) {
  const std::string_view value = trimmed(line);
  return !value.empty() && value.front() == '[';
}

// "[Data]" in any case, with the trailing separators a spreadsheet adds.
bool is_data_section(std::string_view line) {
  std::string_view value = trimmed(line);
  const std::size_t end = value.find_last_not_of(",\t ");
  // Cuts "[Data],,," back to "[Data]"; a line with nothing but separators becomes empty and does
  // not match.
  value = value.substr(0, end == std::string_view::npos ? 0 : end + 1);
  return lower_case(value) == "[data]";
}

// "s.csv line 4"; just the source for a place of no line (the names of a
// data frame's columns).
std::string at(const SampleSheet& sheet, std::size_t line) {
  if (line == 0) return sheet.source;
  return sheet.source + " " + sheet.place + " " + std::to_string(line);
}

// Which sheet column each field of the header feeds (kUnusedColumn for
// one tolp does not read); refuses a header without a sample column or
// without any index column, and a column named twice.
std::vector<int> header_columns(const std::vector<std::string>& names, SampleSheet& sheet,
                                std::size_t line) {
  std::vector<int> columns;
  // Slot 0 stands for the sample, slots 1 to 4 for the indexes.
  std::array<bool, kIndexColumns + 1> seen{};
  for (const std::string& name : names) {
    const int column = sample_sheet_column(name);
    // kUnusedColumn is -1 and must not reach the cast below, where it would index far outside the
    // array.
    if (column != kUnusedColumn) {
      // "i7" and "index" both give 1, so a header with both is refused; otherwise add_row would
      // let the later field overwrite the earlier one.
      if (seen[static_cast<std::size_t>(column)])
        throw ArgumentError(at(sheet, line) + ": the header names column " + quoted(name) +
                            " a second time (or by another name)");
      seen[static_cast<std::size_t>(column)] = true;
    }
    // Unused columns are recorded too, because add_row pairs columns and fields by position.
    columns.push_back(column);
  }
  if (!seen[kSampleColumn])
    throw ArgumentError(at(sheet, line) +
                        ": the header has no sample column (\"sample\" or \"sample_id\")");
  // The sample's slot shifts the two arrays by one: seen[2] goes to has_column[1], which is i5.
  for (std::size_t c = 0; c < kIndexColumns; ++c) sheet.has_column[c] = seen[c + 1];
  if (std::none_of(sheet.has_column.begin(), sheet.has_column.end(), [](bool b) { return b; }))
    throw ArgumentError(at(sheet, line) +
                        ": the header has no index column (i7, index, i5, index2, barcode1 or "
                        "barcode2)");
  return columns;
}

// Needs at least one field per entry of columns, which both callers ensure; fields beyond that are
// not looked at.
void add_row(SampleSheet& sheet, const std::vector<int>& columns,
             const std::vector<std::string>& fields, std::size_t line) {
  // Rows are added one at a time, so equality is enough to stop before the limit is passed.
  if (sheet.rows.size() == kMaxSampleRows)
    throw ArgumentError(sheet.source + " has more than " + std::to_string(kMaxSampleRows) +
                        " samples");
  SampleSheetRow row;
  row.line = line;
  for (std::size_t f = 0; f < columns.size(); ++f) {
    if (columns[f] == kSampleColumn)
      row.sample = fields[f];
    else if (columns[f] != kUnusedColumn)
      row.indexes[static_cast<std::size_t>(columns[f] - 1)] = fields[f];
  }
  sheet.rows.push_back(std::move(row));
}

// Length is tested before letters, so an overlong value is cut in the message instead of being
// quoted whole.
void check_index(const SampleSheet& sheet, const SampleSheetRow& row, IndexColumn column) {
  const std::string& value = row.indexes[static_cast<std::size_t>(column)];
  const std::string where =
      at(sheet, row.line) + ": " + index_column_name(column) + " of sample " + quoted(row.sample);
  if (value.empty()) throw ArgumentError(where + " is empty");
  if (value.size() > kMaxIndexBases)
    throw ArgumentError(where + " is longer than " + std::to_string(kMaxIndexBases) +
                        " bases: " + quoted(value.substr(0, kMaxIndexBases)) + "...");
  if (value.find_first_not_of(kIndexLetters) != std::string::npos)
    throw ArgumentError(where + " must be made of upper-case A, C, G, T and N: " +
                        quoted(value));
}

// Emptiness and length are settled before check_safe_label looks at the content; an overlong name
// is quoted by its first 40 bytes only.
void check_sample_name(const SampleSheet& sheet, const SampleSheetRow& row) {
  const std::string where = at(sheet, row.line) + ": sample name";
  if (row.sample.empty()) throw ArgumentError(where + " is empty");
  if (row.sample.size() > kMaxSampleNameBytes)
    throw ArgumentError(where + " is longer than " + std::to_string(kMaxSampleNameBytes) +
                        " bytes: " + quoted(row.sample.substr(0, 40)) + "...");
  check_safe_label(row.sample, where);
}

// Lists the columns the sheet has, for a message: "i7 ACGT, i5 TTGA".
std::string combination_text(const SampleSheet& sheet, const SampleSheetRow& row) {
  std::string text;
  for (std::size_t c = 0; c < kIndexColumns; ++c) {
    if (!sheet.has_column[c]) continue;
    if (!text.empty()) text += ", ";
    text += std::string(index_column_name(static_cast<IndexColumn>(c))) + " " + row.indexes[c];
  }
  return text;
}

}  // namespace

const char* index_column_name(IndexColumn column) {
  switch (column) {
    case IndexColumn::kI7: return "i7";
    case IndexColumn::kI5: return "i5";
    case IndexColumn::kBarcode1: return "barcode1";
    case IndexColumn::kBarcode2: return "barcode2";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

int sample_sheet_column(std::string_view header_name) {
  const std::string name = lower_case(trimmed(header_name));
  if (name == "sample" || name == "sample_id") return kSampleColumn;
  if (name == "i7" || name == "index") return 1 + static_cast<int>(IndexColumn::kI7);
  if (name == "i5" || name == "index2") return 1 + static_cast<int>(IndexColumn::kI5);
  if (name == "barcode1") return 1 + static_cast<int>(IndexColumn::kBarcode1);
  if (name == "barcode2") return 1 + static_cast<int>(IndexColumn::kBarcode2);
  return kUnusedColumn;
}

SampleSheet parse_sample_sheet(std::string_view text, const std::string& source) {
  SampleSheet sheet;
  sheet.source = source;
  // Tested here as well as while reading a file, since a text can be passed in directly.
  if (text.size() > kMaxSampleSheetBytes)
    throw ArgumentError(source + " is larger than " + std::to_string(kMaxSampleSheetBytes) +
                        " bytes");
  if (text.find('\0') != std::string_view::npos)
    throw ArgumentError(source + " holds a NUL byte: it is not a text sample sheet");
  const std::vector<TextLine> lines = lines_of(text);
  std::size_t next = 0;
  while (next < lines.size() && is_skipped(lines[next].text)) ++next;
  // The first line that is not skipped decides. In a sheet without sections, a later line that
  // starts with a bracket is an ordinary row.
  const bool sectioned = next < lines.size() && is_section(lines[next].text);
  if (sectioned) {
    while (next < lines.size() && !is_data_section(lines[next].text)) ++next;
    if (next == lines.size())
      throw ArgumentError(source + " has [...] sections but no [Data] section");
    ++next;
    while (next < lines.size() && is_skipped(lines[next].text)) ++next;
  }
  // The end test comes first so that lines[next] exists. A section line straight after [Data]
  // means that the data section is empty.
  if (next == lines.size() || (sectioned && is_section(lines[next].text)))
    throw ArgumentError(source + " has no header line");
  const TextLine& header = lines[next++];
  // The header alone picks the separator; a comma in a row of a tab-separated sheet is part of its
  // value.
  const char separator = header.text.find('\t') != std::string_view::npos ? '\t' : ',';
  const std::vector<int> columns =
      header_columns(split_fields(header.text, separator), sheet, header.number);
  for (; next < lines.size(); ++next) {
    const TextLine& line = lines[next];
    if (is_skipped(line.text)) continue;
    if (sectioned && is_section(line.text)) break;
    std::vector<std::string> fields = split_fields(line.text, separator);
    // add_row reads one field for each header column, so a short row has to stop here.
    if (fields.size() < columns.size())
      throw ArgumentError(at(sheet, line.number) + " has " + std::to_string(fields.size()) +
                          " fields, the header " + std::to_string(columns.size()));
    // With three header columns, "S1,ACGT,TTGA,," passes because its two extra fields are empty.
    for (std::size_t f = columns.size(); f < fields.size(); ++f)
      if (!fields[f].empty())
        throw ArgumentError(at(sheet, line.number) + " has " + std::to_string(fields.size()) +
                            " fields, the header " + std::to_string(columns.size()) + ": " +
                            quoted(fields[f]) + " is beyond the last column");
    add_row(sheet, columns, fields, line.number);
  }
  check_sample_sheet(sheet);
  return sheet;
}

SampleSheet read_sample_sheet_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw OpenError("cannot open sample sheet " + path + ": " + std::strerror(errno), path);
  std::string text;
  char buffer[1 << 16];
  // The last, shorter block makes read() fail, yet gcount() still tells how many bytes arrived;
  // without that second test the end of the file would be lost. The next read gets nothing and
  // ends the loop.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(file.gcount()));
    // Tested after each block, so a huge file is given up at most one buffer beyond the limit
    // instead of being held in memory whole.
    if (text.size() > kMaxSampleSheetBytes)
      throw ArgumentError(path + " is larger than " + std::to_string(kMaxSampleSheetBytes) +
                          " bytes: not a sample sheet");
  }
  // Reaching the end of the file sets eof and fail but not bad, which is left for a real read
  // error.
  if (file.bad()) throw OpenError("cannot read sample sheet " + path, path);
  return parse_sample_sheet(text, path);
}

SampleSheet sample_sheet_from_columns(const std::vector<std::string>& names,
                                      const std::vector<std::vector<std::string>>& columns,
                                      const std::string& source) {
  SampleSheet sheet;
  sheet.source = source;
  sheet.place = "row";
  if (names.size() != columns.size())
    throw ArgumentError(source + " must have one name per column");
  // The 0 makes at() name only the source, as column names belong to no row.
  const std::vector<int> kinds = header_columns(names, sheet, 0);
  const std::size_t rows = columns.empty() ? 0 : columns.front().size();
  // Equal lengths must hold before the loop below reads columns[c][r].
  for (const std::vector<std::string>& column : columns)
    if (column.size() != rows) throw ArgumentError(source + " must have columns of one length");
  if (rows > kMaxSampleRows)
    throw ArgumentError(source + " has more than " + std::to_string(kMaxSampleRows) +
                        " samples");
  // One buffer serves all rows; each pass overwrites every element, so nothing carries over from
  // the row before.
  std::vector<std::string> fields(columns.size());
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) fields[c] = field_value(columns[c][r]);
    add_row(sheet, kinds, fields, r + 1);
  }
  check_sample_sheet(sheet);
  return sheet;
}

void check_sample_sheet(const SampleSheet& sheet) {
  if (sheet.rows.empty()) throw ArgumentError(sheet.source + " has no samples");
  // The lengths in the first row set the standard for the rest, column by column.
  std::array<std::size_t, kIndexColumns> first_length{};
  // The keys are views of the names in the sheet, which stays unchanged during the call. Both maps
  // hold the row of first appearance, for the messages.
  std::map<std::string_view, std::size_t> names;
  std::map<std::string, std::size_t> combinations;
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    const SampleSheetRow& row = sheet.rows[r];
    check_sample_name(sheet, row);
    for (std::size_t c = 0; c < kIndexColumns; ++c) {
      if (!sheet.has_column[c]) continue;
      const auto column = static_cast<IndexColumn>(c);
      check_index(sheet, row, column);
      const std::string& value = row.indexes[c];
      if (r == 0) {
        first_length[c] = value.size();
      } else if (value.size() != first_length[c]) {
        throw ArgumentError(at(sheet, row.line) + ": " + index_column_name(column) +
                            " of sample " + quoted(row.sample) + " has " +
                            std::to_string(value.size()) + " bases, that of " +
                            quoted(sheet.rows.front().sample) + " " +
                            std::to_string(first_length[c]) + " (" + quoted(value) + " and " +
                            quoted(sheet.rows.front().indexes[c]) +
                            "): every index of a column must have one length");
      }
    }
    // emplace leaves an existing entry alone, so on a repeat it returns the earlier row.
    const auto named = names.emplace(row.sample, r);
    if (!named.second)
      throw ArgumentError(at(sheet, row.line) + ": sample " + quoted(row.sample) +
                          " is named a second time (first at " + sheet.place + " " +
                          std::to_string(sheet.rows[named.first->second].line) + ")");
    std::string key;
    // The plus sign is no index letter, so it marks where each index ends. With i7 AC and i5 GT
    // the key is "AC+GT+++", the absent barcodes adding only their plus signs.
    for (std::size_t c = 0; c < kIndexColumns; ++c) key += row.indexes[c] + '+';
    const auto combined = combinations.emplace(std::move(key), r);
    if (!combined.second) {
      const SampleSheetRow& first = sheet.rows[combined.first->second];
      throw ArgumentError(at(sheet, row.line) + ": samples " + quoted(first.sample) + " (" +
                          sheet.place + " " + std::to_string(first.line) + ") and " +
                          quoted(row.sample) + " have the same indexes (" +
                          combination_text(sheet, row) + ")");
    }
  }
}

// Works on its own copy of the sheet and returns that; a sheet without i5 comes back unchanged.
SampleSheet reverse_complement_i5(SampleSheet sheet) {
  if (!sheet.has(IndexColumn::kI5)) return sheet;
  for (SampleSheetRow& row : sheet.rows) {
    std::string& i5 = row.indexes[static_cast<std::size_t>(IndexColumn::kI5)];
    i5 = tolp::reverse_complement(i5);
  }
  return sheet;
}

}  // namespace tolp_internal
