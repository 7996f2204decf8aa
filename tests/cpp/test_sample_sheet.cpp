/*
 * Checks the path of a sample sheet from text, data frame columns or a file to a checked list of
 * rows, and then the search for samples that are too close to tell apart. Parsed sheets and errors
 * are both turned into text, so one table can mix accepted and refused input. The collision tests
 * mostly skip the parser and fill the sheet by hand, as the parser would refuse some of the rows
 * they need. Expected messages are part of the contract here: changing their wording, line numbers
 * or order of checks breaks the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "ops/sample_sheet.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace {

using tolp_internal::ArgumentError;
using tolp_internal::check_unambiguous;
using tolp_internal::IndexColumn;
using tolp_internal::IndexMismatches;
using tolp_internal::kIndexColumns;
using tolp_internal::parse_sample_sheet;
using tolp_internal::SampleSheet;
using tolp_test::error_of;

// "sample i7 i5 | S1 ACGT TTGA @2 | ...": the columns the sheet has, then
// each row with its line.
std::string describe(const SampleSheet& sheet) {
  // Columns are printed in the order of the enum, not in the order of the header, and columns the
  // sheet lacks are left out of the rows too.
  std::string text = "sample";
  for (std::size_t c = 0; c < kIndexColumns; ++c)
    if (sheet.has_column[c])
      text += std::string(" ") + tolp_internal::index_column_name(static_cast<IndexColumn>(c));
  for (const tolp_internal::SampleSheetRow& row : sheet.rows) {
    text += " | " + row.sample;
    for (std::size_t c = 0; c < kIndexColumns; ++c)
      if (sheet.has_column[c]) text += " " + row.indexes[c];
    text += " @" + std::to_string(row.line);
  }
  return text;
}

std::string parsed(const std::string& text) {
  // Only ArgumentError becomes text. An exception of another type escapes and fails the test, so
  // the type is checked along with the message.
  try {
    return describe(parse_sample_sheet(text, "s.csv"));
  } catch (const ArgumentError& e) {
    return std::string("error: ") + e.what();
  }
}

struct ParseCase {
  const char* name;
  std::string text;
  std::string expected;  // describe() of the sheet, or a part of the error after "error: "
};

void expect_cases(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    const std::string actual = parsed(c.text);
    // rfind with position 0 tests for a prefix. The 7 skipped bytes are the length of "error: ",
    // and the rest may stand anywhere in the message, so a case can name just the part it cares
    // about, such as the quoted value. Expected text without the prefix must match in full.
    if (c.expected.rfind("error: ", 0) == 0)
      EXPECT_NE(actual.find(c.expected.substr(7)), std::string::npos)
          << c.name << ": " << actual;
    else
      EXPECT_EQ(actual, c.expected) << c.name;
  }
}

TEST(SampleSheetParse, ReadsTheFormsASheetComesIn) {
  expect_cases({
      {"csv dual", "sample,i7,i5\nS1,ACGT,TTGA\nS2,CCAA,GGTT\n",
       "sample i7 i5 | S1 ACGT TTGA @2 | S2 CCAA GGTT @3"},
      {"tsv", "sample\ti7\nS1\tACGT\nS2\tCCAA", "sample i7 | S1 ACGT @2 | S2 CCAA @3"},
      {"tsv keeps commas in no column", "sample\ti7\tnote\nS1\tACGT\ta, b\n",
       "sample i7 | S1 ACGT @2"},
      {"crlf", "sample,i7\r\nS1,ACGT\r\nS2,CCAA\r\n", "sample i7 | S1 ACGT @2 | S2 CCAA @3"},
      {"comments and blank lines", "# made by hand\n\nsample,i7\n\n# plate 1\nS1,ACGT\n  \n",
       "sample i7 | S1 ACGT @6"},
      {"spaces and quotes trimmed", "\"sample\" , \"i7\"\n \"S1\" ,  ACGT \n",
       "sample i7 | S1 ACGT @2"},
      {"aliases in any case", "Sample_ID,INDEX,Index2\nS1,ACGT,TTGA\n",
       "sample i7 i5 | S1 ACGT TTGA @2"},
      {"inline barcodes", "sample,barcode1,barcode2\nS1,AAC,GGT\n",
       "sample barcode1 barcode2 | S1 AAC GGT @2"},
      {"extra columns ignored", "Lane,sample,Description,i7\n1,S1,liver,ACGT\n",
       "sample i7 | S1 ACGT @2"},
      {"trailing empty fields", "sample,i7\nS1,ACGT,,\n", "sample i7 | S1 ACGT @2"},
      {"illumina v1 data section",
       "[Header],,,\nIEMFileVersion,4,,\n\n[Reads],,,\n151,,,\n[Data],,,\n"
       "Sample_ID,Sample_Name,index,index2\nS1,liver,ACGTACGT,TTGACCAA\n"
       ",,,\nS2,brain,CCAACCAA,GGTTGGTT\n[Settings]\nAdapter,AGATCGGAAGAGC\n",
       "sample i7 i5 | S1 ACGTACGT TTGACCAA @8 | S2 CCAACCAA GGTTGGTT @10"},
      {"illumina lower-case section name", "[header]\nx\n[data]\nsample_id,index\nS1,ACGT\n",
       "sample i7 | S1 ACGT @5"},
  });
}

TEST(SampleSheetParse, RefusesMalformedSheetsNamingTheLine) {
  // A row may have extra fields only if they are empty, so a value past the last column is refused
  // and quoted. The NUL case passes its length of 19, because a string built from the bare literal
  // would end at the NUL and the sheet would look merely short.
  expect_cases({
      {"empty text", "", "error: s.csv has no header line"},
      {"only comments", "# nothing\n\n", "error: s.csv has no header line"},
      {"no sample column", "name,i7\nS1,ACGT\n", "error: s.csv line 1: the header has no sample"},
      {"no index column", "sample,well\nS1,A1\n", "error: s.csv line 1: the header has no index"},
      {"column twice by alias", "sample,i7,index\nS1,ACGT,ACGT\n",
       "error: s.csv line 1: the header names column \"index\" a second time"},
      {"ragged row", "sample,i7,i5\nS1,ACGT,TTGA\nS2,CCAA\n",
       "error: s.csv line 3 has 2 fields, the header 3"},
      {"value beyond the last column", "sample,i7\nS1,ACGT,TT\n",
       "error: s.csv line 2 has 3 fields, the header 2: \"TT\" is beyond"},
      {"empty index", "sample,i7,i5\nS1,ACGT,\n",
       "error: s.csv line 2: i5 of sample \"S1\" is empty"},
      {"empty sample", "sample,i7\n,ACGT\n", "error: s.csv line 2: sample name is empty"},
      {"no rows", "sample,i7\n", "error: s.csv has no samples"},
      {"sections without data", "[Header]\nx,y\n[Reads]\n151\n",
       "error: s.csv has [...] sections but no [Data] section"},
      {"data section without header", "[Data]\n[Settings]\n", "error: s.csv has no header line"},
      {"nul byte", std::string("sample,i7\nS1,AC\0GT\n", 19), "error: s.csv holds a NUL byte"},
  });
}

TEST(SampleSheetCheck, RefusesUnsafeNamesAndBadIndexes) {
  // One byte over the bound of 200 for names, and below one base over the bound of 64 for indexes.
  // The table also has a case at each bound, so a shift by one in either direction is caught.
  const std::string long_name(201, 'a');
  const std::string long_index(65, 'A');
  // Duplicate names and duplicate index combinations are reported at the later row, with the line
  // of the first. For combinations all indexes count: S2 shares its i7 with S1 and is accepted,
  // while S3 repeats both.
  expect_cases({
      {"path outside", "sample,i7\n../x,ACGT\n",
       "error: s.csv line 2: sample name must be letters, digits, '.', '_' or '-', not starting "
       "with '.': \"../x\""},
      {"hidden file", "sample,i7\n.x,ACGT\n", "error: s.csv line 2: sample name must be"},
      {"space", "sample,i7\na b,ACGT\n", "error: \"a b\""},
      {"slash", "sample,i7\na/b,ACGT\n", "error: \"a/b\""},
      {"name at the bound", "sample,i7\n" + std::string(200, 'a') + ",ACGT\n",
       "sample i7 | " + std::string(200, 'a') + " ACGT @2"},
      {"name too long", "sample,i7\n" + long_name + ",ACGT\n",
       "error: s.csv line 2: sample name is longer than 200 bytes"},
      {"lower case index", "sample,i7\nS1,acgt\n",
       "error: s.csv line 2: i7 of sample \"S1\" must be made of upper-case A, C, G, T and N: "
       "\"acgt\""},
      {"iupac code other than N", "sample,i7\nS1,ACGR\n", "error: \"ACGR\""},
      {"N allowed", "sample,i7\nS1,ACGN\n", "sample i7 | S1 ACGN @2"},
      {"index at the bound", "sample,i7\nS1," + std::string(64, 'A') + "\n",
       "sample i7 | S1 " + std::string(64, 'A') + " @2"},
      {"index too long", "sample,i7\nS1," + long_index + "\n",
       "error: s.csv line 2: i7 of sample \"S1\" is longer than 64 bases"},
      {"mixed lengths", "sample,i7,i5\nS1,ACGT,TTGA\nS2,CCAA,GGTTA\n",
       "error: s.csv line 3: i5 of sample \"S2\" has 5 bases, that of \"S1\" 4 (\"GGTTA\" and "
       "\"TTGA\")"},
      {"duplicate name", "sample,i7\nS1,ACGT\nS2,CCAA\nS1,GGTT\n",
       "error: s.csv line 4: sample \"S1\" is named a second time (first at line 2)"},
      {"duplicate combination", "sample,i7,i5\nS1,ACGT,TTGA\nS2,ACGT,GGTT\nS3,ACGT,TTGA\n",
       "error: s.csv line 4: samples \"S1\" (line 2) and \"S3\" have the same indexes (i7 ACGT, "
       "i5 TTGA)"},
  });
}

TEST(SampleSheetCheck, BoundsTheRowCount) {
  std::string text = "sample,i7\n";
  // The <= gives one row more than the maximum. All rows share the index A, so the expected
  // message also shows that the row count is checked before duplicates are.
  for (std::size_t r = 0; r <= tolp_internal::kMaxSampleRows; ++r)
    text += "S" + std::to_string(r) + ",A\n";
  EXPECT_EQ(parsed(text), "error: s.csv has more than 100000 samples");
}

TEST(SampleSheetColumns, ADataFrameGivesTheSheetATextGives) {
  // Values are given column by column, not row by row. There is no header line to count, so the
  // first row is @1. Header names and values get the same treatment as in text: the alias is
  // known, the spaces around GGTT go, and the column well is ignored.
  const SampleSheet sheet = tolp_internal::sample_sheet_from_columns(
      {"Sample_ID", "I7", "I5", "well"},
      {{"S1", "S2"}, {"ACGT", "CCAA"}, {"TTGA", " GGTT "}, {"A1", "A2"}}, "samples");
  EXPECT_EQ(describe(sheet), "sample i7 i5 | S1 ACGT TTGA @1 | S2 CCAA GGTT @2");
  // Messages for columns say "row" where those for text say "line", and the source name comes
  // without a file suffix.
  EXPECT_EQ(error_of([] {
              tolp_internal::sample_sheet_from_columns({"sample", "i7"}, {{"S1", "S2"}, {"A", "A"}},
                                                       "samples");
            }),
            "samples row 2: samples \"S1\" (row 1) and \"S2\" have the same indexes (i7 A)");
}

TEST(SampleSheetFile, ReadsAFileAndNamesAMissingOne) {
  tolp_test::TempDir dir;
  const std::string path = dir.path("sheet.tsv");
  tolp_test::write_file(path, "sample\ti7\nS1\tACGT\n");
  EXPECT_EQ(describe(tolp_internal::read_sample_sheet_file(path)), "sample i7 | S1 ACGT @2");
  // A file that cannot be opened has its own exception type, apart from the ArgumentError that
  // malformed content gives.
  EXPECT_THROW(tolp_internal::read_sample_sheet_file(dir.path("absent.csv")),
               tolp_internal::OpenError);
}

// A sheet built without the checks, so that the collision check also sees
// rows the checks would refuse (exact duplicates).
SampleSheet sheet_of(const std::vector<std::vector<std::string>>& rows, bool dual = true) {
  // Each row is the sample, then i7, then i5. With dual false the third value is not read and may
  // be absent. Positions 0 and 1 are those of i7 and i5, which the collision messages name.
  SampleSheet sheet;
  sheet.source = "s.csv";
  sheet.has_column[0] = true;
  sheet.has_column[1] = dual;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    tolp_internal::SampleSheetRow row;
    row.sample = rows[r][0];
    row.indexes[0] = rows[r][1];
    if (dual) row.indexes[1] = rows[r][2];
    row.line = r + 2;
    sheet.rows.push_back(row);
  }
  return sheet;
}

std::string collision_of(const SampleSheet& sheet, IndexMismatches mismatches) {
  return error_of([&] { check_unambiguous(sheet, mismatches); });
}

TEST(SampleSheetCollisions, SamplesCollideWhenEveryIndexIsClose) {
  struct Case {
    const char* name;
    SampleSheet sheet;
    IndexMismatches mismatches;
    std::string expected;
  };
  // Two samples collide when, for each index, their distance is at most twice the limit, since a
  // read halfway is then within the limit of both. At 1, distances 1 and 2 collide and 3 is apart;
  // at {1, 2} an i5 distance of 3 collides, as 3 is below 4. One index that is far enough keeps a
  // pair apart. An N counts as a mismatch even against another N, so ACGN twice is at distance 1.
  const std::vector<Case> cases = {
      {"exact duplicates at 0", sheet_of({{"A", "ACGT", "TTGA"}, {"B", "ACGT", "TTGA"}}), {0, 0},
       "s.csv: samples A (line 2) and B (line 3) collide with 0 mismatches per index: i7 "
       "ACGT/ACGT (distance 0), i5 TTGA/TTGA (distance 0); lower max_mismatches or fix the "
       "sheet"},
      {"distance 1 at 0 is apart", sheet_of({{"A", "ACGT", "TTGA"}, {"B", "ACGA", "TTGC"}}),
       {0, 0}, "<no error>"},
      {"distance 1 and 2 at 1 collide", sheet_of({{"A", "ACGT", "TTGA"}, {"B", "ACGA", "TTCC"}}),
       {1, 1},
       "s.csv: samples A (line 2) and B (line 3) collide with 1 mismatch per index: i7 "
       "ACGT/ACGA (distance 1), i5 TTGA/TTCC (distance 2); lower max_mismatches or fix the "
       "sheet"},
      {"distance 3 at 1 is apart", sheet_of({{"A", "ACGT", "TTGA"}, {"B", "ACGT", "AAGC"}}),
       {1, 1}, "<no error>"},
      {"only i7 close: apart", sheet_of({{"A", "ACGTAC", "TTGAAA"}, {"B", "ACGTAA", "GGCCAA"}}),
       {1, 1}, "<no error>"},
      {"only i5 close: apart", sheet_of({{"A", "ACGTAC", "TTGAAA"}, {"B", "GTACGT", "TTGAAC"}}),
       {1, 1}, "<no error>"},
      {"per index mismatches", sheet_of({{"A", "ACGT", "TTGA"}, {"B", "ACGA", "TTCC"}}), {1, 0},
       "<no error>"},
      {"per index mismatches named", sheet_of({{"A", "ACGT", "TTGA"}, {"B", "ACGA", "AAGC"}}),
       {1, 2},
       "s.csv: samples A (line 2) and B (line 3) collide with max_mismatches i7 1, i5 2: i7 "
       "ACGT/ACGA (distance 1), i5 TTGA/AAGC (distance 3); lower max_mismatches or fix the "
       "sheet"},
      {"N counts as a mismatch", sheet_of({{"A", "ACGN"}, {"B", "ACGN"}}, false), {0, 0},
       "<no error>"},
      {"N against a base", sheet_of({{"A", "ACNN"}, {"B", "ACGT"}}, false), {1, 1},
       "s.csv: samples A (line 2) and B (line 3) collide with 1 mismatch: i7 ACNN/ACGT "
       "(distance 2); lower max_mismatches or fix the sheet"},
      {"earliest pair reported",
       sheet_of({{"A", "AAAA"}, {"B", "CCCC"}, {"C", "CCCA"}, {"D", "AAAT"}}, false), {0, 0},
       "<no error>"},
      {"earliest pair of several",
       sheet_of({{"A", "AAAA"}, {"B", "CCCC"}, {"C", "CCCA"}, {"D", "AAAT"}}, false), {1, 1},
       "s.csv: samples A (line 2) and D (line 5) collide with 1 mismatch: i7 AAAA/AAAT "
       "(distance 1); lower max_mismatches or fix the sheet"},
  };
  // The earliest pair goes by its first sample. At limit 1 both A with D and B with C collide, and
  // A with D is reported although C comes before D.
  for (const Case& c : cases) EXPECT_EQ(collision_of(c.sheet, c.mismatches), c.expected) << c.name;
}

TEST(SampleSheetCollisions, ReverseComplementedI5IsCheckedAsRead) {
  const SampleSheet sheet = parse_sample_sheet("sample,i7,i5\nA,ACGT,AACG\nB,ACGA,AACT\n", "s.csv");
  // AACG reversed and complemented is CGTT, and AACT is AGTT. Distances stay the same under this
  // change, so what differs in the check is the text in the message, which shows i5 as the reads
  // hold it.
  const SampleSheet read = tolp_internal::reverse_complement_i5(sheet);
  EXPECT_EQ(describe(read), "sample i7 i5 | A ACGT CGTT @2 | B ACGA AGTT @3");
  EXPECT_EQ(collision_of(read, {1, 1}),
            "s.csv: samples A (line 2) and B (line 3) collide with 1 mismatch per index: i7 "
            "ACGT/ACGA (distance 1), i5 CGTT/AGTT (distance 1); lower max_mismatches or fix the "
            "sheet");
  // A sheet without i5 comes back unchanged, its i7 not touched.
  EXPECT_EQ(describe(tolp_internal::reverse_complement_i5(
                parse_sample_sheet("sample,i7\nA,ACGN\n", "s.csv"))),
            "sample i7 | A ACGN @2");
}

// Every i7 with every i5, indexes three mismatches apart or more: apart at
// one mismatch, and one changed index makes exactly the pair expected.
TEST(SampleSheetCollisions, CombinatorialSheetsAreCheckedWhole) {
  std::vector<std::string> codes;
  for (int n = 0; n < 96; ++n) {
    std::string code;
    // Takes two bits of n per base, lowest first. n = 94 has the base-4 digits 2, 3, 1, 1 in that
    // order and gives GTCC; n = 95 gives TTCC. The fourth digit is 0 or 1 for n below 96, so the
    // last base is A or C.
    for (int p = 0; p < 4; ++p) code += "ACGT"[(n >> (2 * p)) & 3];
    // Repeating the four bases makes codes that differ in one base differ
    // in three.
    codes.push_back(code + code + code);
  }
  std::vector<std::vector<std::string>> rows;
  // Gives 96 * 96 = 9216 rows, with the pair (a, b) at row a * 96 + b and at line a * 96 + b + 2.
  for (int a = 0; a < 96; ++a)
    for (int b = 0; b < 96; ++b)
      rows.push_back({"S" + std::to_string(a) + "_" + std::to_string(b), codes[a], codes[b]});
  EXPECT_EQ(collision_of(sheet_of(rows), {1, 1}), "<no error>");
  // codes[94] ends in C; no code of the sheet ends in G.
  rows[9215][2] = codes[94].substr(0, 11) + "G";
  EXPECT_EQ(collision_of(sheet_of(rows), {1, 1}),
            "s.csv: samples S95_94 (line 9216) and S95_95 (line 9217) collide with 1 mismatch "
            "per index: i7 " +
                codes[95] + "/" + codes[95] + " (distance 0), i5 " + codes[94] + "/" +
                rows[9215][2] + " (distance 1); lower max_mismatches or fix the sheet");
}

TEST(SampleSheetCollisions, MismatchesAreOneOrTwoSmallNumbers) {
  // Both the count of numbers and the range of each are checked. In {1, 65} the message names the
  // offending value, not the first one.
  const std::vector<std::pair<std::vector<int>, std::string>> cases = {
      {{1}, "<no error>"},
      {{1, 2}, "<no error>"},
      {{}, "max_mismatches must be one or two numbers (i7 and i5, or barcode1 and barcode2), "
           "not 0"},
      {{1, 1, 1}, "max_mismatches must be one or two numbers (i7 and i5, or barcode1 and "
                  "barcode2), not 3"},
      {{-1}, "max_mismatches must be between 0 and 64, not -1"},
      {{1, 65}, "max_mismatches must be between 0 and 64, not 65"},
  };
  for (const auto& [values, expected] : cases)
    EXPECT_EQ(error_of([&] { tolp_internal::index_mismatches(values); }), expected);
  // A single number applies to both positions of a pair.
  const IndexMismatches one = tolp_internal::index_mismatches({2});
  EXPECT_EQ(one.of(IndexColumn::kI5), 2);
  // Of two numbers the first serves i7 and barcode1 and the second i5 and barcode2, so a sheet of
  // inline barcodes uses the same pair of limits.
  const IndexMismatches two = tolp_internal::index_mismatches({0, 3});
  EXPECT_EQ(two.of(IndexColumn::kBarcode1), 0);
  EXPECT_EQ(two.of(IndexColumn::kBarcode2), 3);
}

}  // namespace
