// tolp sample-sheet SHEET: reads and checks a demultiplexing sample sheet
// (tolp_sample_sheet) and prints it as a table of the columns it has, i5
// reverse-complemented on request; a fault ends with status 2.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "core/errors.h"
#include "ops/sample_sheet.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

struct SampleSheetArguments {
  std::string sheet;
  // Kept as text so that the help shows it as typed; mismatch_values splits it into {1, 1} when
  // the command runs.
  std::string max_mismatches = "1,1";
  bool reverse_complement_i5 = false;
};

// "1,1" or "2": one or two whole numbers, checked by index_mismatches.
std::vector<int> mismatch_values(const std::string& text) {
  std::vector<int> values;
  std::stringstream fields(text);
  std::string field;
  while (std::getline(fields, field, ',')) {
    // stoi stores here how many characters it consumed, so "2x" leaves 1 against a field of 2
    // characters and is refused instead of being read as 2.
    std::size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(field, &used);
    } catch (const std::exception&) {
      // A field without digits or beyond the range of int throws; a count of 0 sends it to the
      // same message as trailing characters.
      used = 0;
    }
    // In "1,,2" the middle field has size 0 and so equals `used`; only the empty() test catches
    // it.
    if (field.empty() || used != field.size())
      throw tolp_internal::ArgumentError(
          "--max-mismatches must be one or two whole numbers separated by a comma, not \"" +
          text + "\"");
    values.push_back(value);
  }
  // getline yields no last empty field, so "1," would look the same as "1". The added -1 makes it
  // {1, -1} and leaves the missing number for index_mismatches to judge.
  if (!text.empty() && text.back() == ',') values.push_back(-1);
  return values;
}

void print_sheet(const tolp_internal::SampleSheet& sheet) {
  TsvRow header = {"sample"};
  // The header and the cells below must skip columns by the same has_column test, or the values
  // would shift under the wrong names.
  for (std::size_t c = 0; c < tolp_internal::kIndexColumns; ++c)
    if (sheet.has_column[c])
      header.push_back(
          tolp_internal::index_column_name(static_cast<tolp_internal::IndexColumn>(c)));
  std::vector<TsvRow> rows;
  for (const tolp_internal::SampleSheetRow& row : sheet.rows) {
    TsvRow cells = {row.sample};
    for (std::size_t c = 0; c < tolp_internal::kIndexColumns; ++c)
      if (sheet.has_column[c]) cells.push_back(row.indexes[c]);
    rows.push_back(std::move(cells));
  }
  // No reads go to standard output in this command, hence false.
  print_tsv(table_stream(false), header, rows);
}

}  // namespace

void add_sample_sheet_command(CLI::App& app) {
  // The options write into this object and the callback reads it during parsing, after this
  // function has returned; the callback's copy of the pointer keeps it alive.
  auto args = std::make_shared<SampleSheetArguments>();
  CLI::App* command = app.add_subcommand(
      "sample-sheet", "Check a demultiplexing sample sheet (CSV, TSV or the [Data] section of an "
                      "Illumina sheet) and print it as a table");
  command->add_option("sheet", args->sheet, "The sample sheet")->required();
  command->add_option("--max-mismatches", args->max_mismatches,
                      "Mismatches a read's index may have: i7 (and barcode1), i5 (and barcode2); "
                      "one value for both")
      ->capture_default_str();
  command->add_flag("--reverse-complement-i5", args->reverse_complement_i5,
                    "The sheet gives i5 in the forward strand: reverse-complement it");
  command->callback([args] {
    // Read before the sheet, so a malformed --max-mismatches is reported without opening the file.
    const tolp_internal::IndexMismatches mismatches =
        tolp_internal::index_mismatches(mismatch_values(args->max_mismatches));
    tolp_internal::SampleSheet sheet = tolp_internal::read_sample_sheet_file(args->sheet);
    // Done before the check, so that ambiguity is judged on the same i5 sequences the table shows.
    if (args->reverse_complement_i5)
      sheet = tolp_internal::reverse_complement_i5(std::move(sheet));
    tolp_internal::check_unambiguous(sheet, mismatches);
    print_sheet(sheet);
  });
}

}  // namespace tolp_cli
