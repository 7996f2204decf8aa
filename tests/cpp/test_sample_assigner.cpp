/*
 * Checks how observed index reads are matched to the samples of a sheet, and how indexes are cut
 * out of read names. Sheets are built in memory without parsing, and answers are turned into short
 * strings, so that one comparison covers outcome, sample and mismatch counts. Hand-written tables
 * pin the rules for limits, N, length and ambiguity. Random sheets are then compared with a plain
 * scan over the samples, which must be given the same columns and limits as the assigner. A last
 * group shares one assigner between threads and expects the answers of a serial pass.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "ops/sample_assigner.h"
#include "ops/sample_sheet.h"
#include "support/error_of.h"

namespace {

using tolp_internal::ArgumentError;
using tolp_internal::AssignmentOutcome;
using tolp_internal::IndexColumn;
using tolp_internal::IndexMismatches;
using tolp_internal::indexes_from_name;
using tolp_internal::kIndexColumns;
using tolp_internal::kUndetermined;
using tolp_internal::ObservedIndexes;
using tolp_internal::SampleAssigner;
using tolp_internal::SampleAssignment;
using tolp_internal::SampleSheet;
using tolp_internal::SampleSheetRow;

// The scoped enum does not convert to an integer by itself, so the array positions are cast once
// here.
constexpr std::size_t kI7 = static_cast<std::size_t>(IndexColumn::kI7);
constexpr std::size_t kI5 = static_cast<std::size_t>(IndexColumn::kI5);
constexpr std::size_t kBarcode1 = static_cast<std::size_t>(IndexColumn::kBarcode1);

// A sheet built directly (no parsing), so the oracle test may also use
// sheets check_unambiguous would refuse. `rows` hold one index per column
// in `columns`.
SampleSheet make_sheet(const std::vector<IndexColumn>& columns,
                       const std::vector<std::vector<std::string>>& rows) {
  // The values in a row follow the order of columns, not the order of the enum, and each row needs
  // at least as many values as there are columns. Columns left out keep has_column as the sheet's
  // default.
  SampleSheet sheet;
  sheet.source = "s.csv";
  for (const IndexColumn column : columns)
    sheet.has_column[static_cast<std::size_t>(column)] = true;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SampleSheetRow row;
    row.sample = "S" + std::to_string(r);
    row.line = r + 2;
    for (std::size_t u = 0; u < columns.size(); ++u)
      row.indexes[static_cast<std::size_t>(columns[u])] = rows[r][u];
    sheet.rows.push_back(row);
  }
  return sheet;
}

ObservedIndexes dual(std::string_view i7, std::string_view i5) {
  // Value initialization leaves the other columns empty, so a sheet with more columns than these
  // two would see them as missing.
  ObservedIndexes observed{};
  observed[kI7] = i7;
  observed[kI5] = i5;
  return observed;
}

// "S1 mm 1,0", "no match", "wrong length", "ambiguous": one string per
// answer so a table compares everything in one EXPECT_EQ.
std::string describe(const SampleAssignment& a, const std::vector<IndexColumn>& columns) {
  // The three failing outcomes return at once; only an assigned read goes on to print its sample
  // and counts. The switch has no default, which lets a compiler warn when an outcome is added.
  switch (a.outcome) {
    case AssignmentOutcome::kWrongLength:
      return "wrong length";
    case AssignmentOutcome::kNoMatch:
      return "no match";
    case AssignmentOutcome::kAmbiguous:
      return "ambiguous";
    case AssignmentOutcome::kAssigned:
      break;
  }
  // Counts come out in the order of columns, so two descriptions can be compared only when both
  // were made with the same column list.
  std::string text = "S" + std::to_string(a.sample) + " mm";
  for (std::size_t u = 0; u < columns.size(); ++u)
    text += std::string(u == 0 ? " " : ",") +
            std::to_string(a.mismatches[static_cast<std::size_t>(columns[u])]);
  return text;
}

// Pairwise i7 distance 8, so the sheet stays unambiguous up to 3 mismatches.
const SampleSheet& dual_sheet() {
  // Static, so the returned reference stays valid after the call and the sheet is built once for
  // the whole table.
  static const SampleSheet sheet = make_sheet({IndexColumn::kI7, IndexColumn::kI5},
                                              {{"ACGTACGT", "TTGACCAA"},
                                               {"TGCATGCA", "GGCCAATT"},
                                               {"CATGCATG", "AACCGGTT"}});
  return sheet;
}

struct DualCase {
  const char* name;
  IndexMismatches mismatches;
  const char* i7;
  const char* i5;
  const char* expected;
};

TEST(SampleAssigner, DualIndexesWithinTheirMismatches) {
  // Limits hold for each index on its own and are not summed: CCGTACGA is 2 off ACGTACGT and
  // TTGACCTT is 2 off TTGACCAA, which passes at {2, 2} with four changes in all. An N in the read
  // costs one mismatch, so ACGTNCGA, with its changed last base, is 2 off and fails at 1. Both
  // indexes must also point to the same sample, so an exact i7 of S0 beside an exact i5 of S1
  // gives no match.
  const std::vector<DualCase> cases = {
      {"exact", {1, 1}, "TGCATGCA", "GGCCAATT", "S1 mm 0,0"},
      {"exact at 0", {0, 0}, "CATGCATG", "AACCGGTT", "S2 mm 0,0"},
      {"one off at 0", {0, 0}, "CATGCATC", "AACCGGTT", "no match"},
      {"i7 one off", {1, 1}, "ACGTACGA", "TTGACCAA", "S0 mm 1,0"},
      {"both one off", {1, 1}, "ACGTACGA", "TTGACCAT", "S0 mm 1,1"},
      {"i7 two off at 1", {1, 1}, "ACGTACCA", "TTGACCAA", "no match"},
      {"i7 two off at 2", {2, 2}, "ACGTACCA", "TTGACCAA", "S0 mm 2,0"},
      {"both two off at 2", {2, 2}, "CCGTACGA", "TTGACCTT", "S0 mm 2,2"},
      {"i5 three off at 2", {2, 2}, "ACGTACGT", "ATGACGTA", "no match"},
      {"own limit per index", {0, 2}, "ACGTACGT", "TTGACCTT", "S0 mm 0,2"},
      {"i7 off at i7 limit 0", {0, 2}, "ACGTACGA", "TTGACCAA", "no match"},
      {"N in i7", {1, 1}, "ACGTNCGT", "TTGACCAA", "S0 mm 1,0"},
      {"N plus a mismatch", {1, 1}, "ACGTNCGA", "TTGACCAA", "no match"},
      {"two Ns at 2", {2, 2}, "NNGTACGT", "TTGACCAA", "S0 mm 2,0"},
      {"N at 0", {0, 0}, "ACGTACGN", "TTGACCAA", "no match"},
      {"lower case is a mismatch", {1, 1}, "acGTACGT", "TTGACCAA", "no match"},
      {"other byte is a mismatch", {1, 1}, "ACGT.CGT", "TTGACCAA", "S0 mm 1,0"},
      {"i7 short", {1, 1}, "ACGTACG", "TTGACCAA", "wrong length"},
      {"i5 long", {1, 1}, "ACGTACGT", "TTGACCAAA", "wrong length"},
      {"i5 missing", {1, 1}, "ACGTACGT", "", "wrong length"},
      {"i7 of one, i5 of another", {1, 1}, "ACGTACGT", "GGCCAATT", "no match"},
      {"i7 of one, i5 near another", {2, 2}, "ACGTACGT", "GGCCAATA", "no match"},
  };
  for (const DualCase& c : cases) {
    // The limits are given to the constructor, so each case needs its own assigner.
    const SampleAssigner assigner(dual_sheet(), c.mismatches);
    const SampleAssignment a = assigner.assign(dual(c.i7, c.i5));
    EXPECT_EQ(describe(a, assigner.columns()), c.expected) << c.name;
    // An unassigned read must not carry a sample or a count left over from a near candidate:
    // callers see kUndetermined and -1 whatever the reason was.
    if (a.outcome != AssignmentOutcome::kAssigned) {
      EXPECT_EQ(a.sample, kUndetermined) << c.name;
      EXPECT_EQ(a.mismatches[kI7], -1) << c.name;
    }
  }
}

TEST(SampleAssigner, CombinatorialSheetNeedsBothIndexes) {
  const std::vector<std::string> i7s = {"AAAAAA", "CCCCCC", "GGGGGG", "TTTTTT"};
  const std::vector<std::string> i5s = {"ACACAC", "CTCTCT", "GAGAGA", "TGTGTG"};
  std::vector<std::vector<std::string>> rows;
  // Rows are added with i7 as the outer loop, so the pair (i, j) becomes row i * 4 + j. The
  // assertion below relies on that order.
  for (const std::string& i7 : i7s)
    for (const std::string& i5 : i5s) rows.push_back({i7, i5});
  const SampleAssigner assigner(make_sheet({IndexColumn::kI7, IndexColumn::kI5}, rows), {1, 1});
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) {
      std::string i7 = i7s[i];
      std::string i5 = i5s[j];
      // Exactly one base changes in each index. For i = 0, j = 0 the read is NAAAAA and ACACAA.
      // The indexes in each list differ from one another at all six positions, so one change
      // cannot bring a read within reach of another sample.
      i7[(i + j) % 6] = 'N';
      // Replacing A by T and other bases by A makes sure the byte really changes; writing a fixed
      // letter could leave it as it was and give 0 mismatches.
      i5[5 - i] = i5[5 - i] == 'A' ? 'T' : 'A';
      const SampleAssignment a = assigner.assign(dual(i7, i5));
      EXPECT_EQ(a.sample, i * 4 + j) << i7 << "+" << i5;
      EXPECT_EQ(a.mismatches[kI7], 1);
      EXPECT_EQ(a.mismatches[kI5], 1);
    }
  // i7 of the sheet with an i5 near none of them.
  EXPECT_EQ(assigner.assign(dual("AAAAAA", "AAAAAA")).outcome, AssignmentOutcome::kNoMatch);
}

TEST(SampleAssigner, SingleIndexSheetsReadOnlyTheirColumn) {
  // With i7 as the only column, an i5 that is empty or of any length has no effect on the answer,
  // not even as a wrong length. Its mismatch count stays -1 because it was not compared.
  const SampleAssigner by_i7(make_sheet({IndexColumn::kI7}, {{"ACGTAC"}, {"TGCATG"}}), {1, 1});
  EXPECT_EQ(describe(by_i7.assign(dual("TGCATC", "")), by_i7.columns()), "S1 mm 1");
  EXPECT_EQ(describe(by_i7.assign(dual("TGCATC", "ANYTHING")), by_i7.columns()), "S1 mm 1");
  EXPECT_EQ(by_i7.assign(dual("TGCATC", "")).mismatches[kI5], -1);

  const SampleAssigner by_barcode(make_sheet({IndexColumn::kBarcode1}, {{"ACGT"}, {"TTTT"}}),
                                  {0, 0});
  ObservedIndexes observed{};
  observed[kBarcode1] = "TTTT";
  observed[kI7] = "ACGT";  // not a column of the sheet: ignored
  EXPECT_EQ(describe(by_barcode.assign(observed), by_barcode.columns()), "S1 mm 0");
  // ACGA is one base off ACGT, which is enough to refuse it at limit 0.
  observed[kBarcode1] = "ACGA";
  EXPECT_EQ(by_barcode.assign(observed).outcome, AssignmentOutcome::kNoMatch);
}

TEST(SampleAssigner, NInTheSheetMatchesNoReadByte) {
  const std::vector<IndexColumn> columns = {IndexColumn::kI7};
  const SampleSheet sheet = make_sheet(columns, {{"ACGNAC"}});
  const SampleAssigner at_one(sheet, {1, 1});
  // The N costs a mismatch even when the read has an N at the same place, so an identical read
  // still scores 1.
  EXPECT_EQ(describe(at_one.assign(dual("ACGNAC", "")), columns), "S0 mm 1");
  EXPECT_EQ(describe(at_one.assign(dual("ACGTAC", "")), columns), "S0 mm 1");
  // The N and the changed last base add up to 2, over the limit of 1.
  EXPECT_EQ(describe(at_one.assign(dual("ACGTAA", "")), columns), "no match");
  // With a limit of 0 a sample whose index holds an N cannot be reached by any read, since the N
  // alone uses one mismatch.
  const SampleAssigner at_zero(sheet, {0, 0});
  EXPECT_EQ(describe(at_zero.assign(dual("ACGNAC", "")), columns), "no match");
}

TEST(SampleAssigner, AmbiguousSheetGivesUndeterminedReads) {
  // Distance 2 at 1 mismatch: a read between the two is near both.
  const std::vector<IndexColumn> columns = {IndexColumn::kI7};
  const SampleAssigner assigner(make_sheet(columns, {{"AAAA"}, {"AACC"}}), {1, 1});
  // AAAC is one base from AAAA and one from AACC. AAAA itself is 0 from the first but 2 from the
  // second, so just one sample is within the limit and the read is assigned.
  EXPECT_EQ(describe(assigner.assign(dual("AAAC", "")), columns), "ambiguous");
  EXPECT_EQ(describe(assigner.assign(dual("AAAA", "")), columns), "S0 mm 0");
}

std::string random_bases(std::mt19937& random, std::size_t length, const char* letters,
                         int letter_count) {
  // Both bounds of the distribution are inclusive, hence the - 1. letter_count must not exceed the
  // number of letters in letters.
  std::uniform_int_distribution<int> pick(0, letter_count - 1);
  std::string text(length, 'A');
  for (char& c : text) c = letters[pick(random)];
  return text;
}

TEST(SampleAssigner, RefusesSheetsThatNeedTooManySequences) {
  std::mt19937 random(7);
  // A set, so that the loop goes on until there are 1000 distinct values and the sheet has no
  // duplicate indexes.
  std::set<std::string> values;
  while (values.size() < 1000) values.insert(random_bases(random, 12, "ACGT", 4));
  std::vector<std::vector<std::string>> rows;
  for (const std::string& value : values) rows.push_back({value});
  const SampleSheet sheet = make_sheet({IndexColumn::kI7}, rows);
  // Only the start of the message is compared, up to "needs about", so the estimate that follows
  // may change without breaking the test.
  const std::string message =
      tolp_test::error_of([&] { SampleAssigner assigner(sheet, {3, 3}); });
  EXPECT_NE(message.find("s.csv: matching 1000 samples at max_mismatches 3,3 needs about"),
            std::string::npos)
      << message;
  // error_of compares text, so the exception type is checked apart from it.
  EXPECT_THROW((SampleAssigner(sheet, IndexMismatches{3, 3})), ArgumentError);
  // The same sheet is accepted at a lower limit, so it is the combination of rows and mismatches
  // that is refused and not the row count. Three of 12 positions can be chosen in 220 ways, one in
  // 12.
  EXPECT_EQ(tolp_test::error_of([&] { SampleAssigner assigner(sheet, {1, 1}); }), "<no error>");
}

// Mismatches as a sample sheet counts them: equal A/C/G/T bytes only.
int hamming(const std::string& sheet_value, std::string_view read) {
  // Walks the length of the sheet value, so read must be at least as long. The oracle compares
  // lengths before it calls this.
  int mismatches = 0;
  for (std::size_t i = 0; i < sheet_value.size(); ++i) {
    const char s = sheet_value[i];
    // The three conditions are joined before being added, so a position counts once at most. ACGN
    // against ACGN gives 1: the bytes are equal, but the N in the sheet counts.
    mismatches += s == 'N' || s != read[i] ||
                  !(read[i] == 'A' || read[i] == 'C' || read[i] == 'G' || read[i] == 'T');
  }
  return mismatches;
}

// Every sample checked in turn.
std::string oracle(const SampleSheet& sheet, const std::vector<IndexColumn>& columns,
                   IndexMismatches mismatches, const ObservedIndexes& observed) {
  // The first row stands for the length of the whole column, so the sheet needs at least one row,
  // and its values must have one length per column. A wrong length is answered before any distance
  // is measured.
  for (const IndexColumn column : columns)
    if (observed[static_cast<std::size_t>(column)].size() !=
        sheet.index(0, column).size())
      return "wrong length";
  std::vector<std::string> near;
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
    std::string text = "S" + std::to_string(r) + " mm";
    bool within = true;
    for (std::size_t u = 0; u < columns.size(); ++u) {
      const int d =
          hamming(sheet.index(r, columns[u]), observed[static_cast<std::size_t>(columns[u])]);
      // The loop goes on after a failed index so that each column gets its number. That is
      // harmless, as the text is kept only when all of them are within their limits.
      within = within && d <= mismatches.of(columns[u]);
      text += std::string(u == 0 ? " " : ",") + std::to_string(d);
    }
    if (within) near.push_back(text);
  }
  if (near.empty()) return "no match";
  // Two samples within the limits make the read ambiguous even if one is closer: at limit 2,
  // distances 0 and 2 do not give the sample at 0.
  return near.size() == 1 ? near[0] : "ambiguous";
}

// A read's index: a sheet value with a few bytes changed (also to N or a
// lower-case letter), sometimes of another length, sometimes random.
std::string random_read_index(std::mt19937& random, const std::string& value) {
  // Of the 100 equally likely values of kind, 0 to 2 shorten the index, 3 and 4 lengthen it, 5 to
  // 14 replace it with random letters, and the other 85 edit a copy. value must not be empty,
  // since size() - 1 would wrap.
  std::uniform_int_distribution<int> percent(0, 99);
  const int kind = percent(random);
  if (kind < 3) return value.substr(0, value.size() - 1);
  if (kind < 5) return value + "A";
  if (kind < 15) return random_bases(random, value.size(), "ACGTN", 5);
  std::string read = value;
  std::uniform_int_distribution<std::size_t> position(0, value.size() - 1);
  const int changes = percent(random) % 4;
  // Up to three edits, but the result may have fewer mismatches: two edits can hit the same
  // position, and the letter drawn can be the one already there.
  for (int i = 0; i < changes; ++i) read[position(random)] = "ACGTNa"[percent(random) % 6];
  return read;
}

// Keeps the columns and limits beside the sheet, so that the oracle works from the same settings
// as the assigner.
struct RandomCase {
  SampleSheet sheet;
  std::vector<IndexColumn> columns;
  IndexMismatches mismatches;
};

RandomCase random_case(std::mt19937& random) {
  const std::vector<std::vector<IndexColumn>> layouts = {
      {IndexColumn::kI7},
      {IndexColumn::kI7, IndexColumn::kI5},
      {IndexColumn::kBarcode1, IndexColumn::kBarcode2},
      {IndexColumn::kI7, IndexColumn::kI5, IndexColumn::kBarcode1}};
  std::uniform_int_distribution<int> small(0, 1000);
  RandomCase c;
  c.columns = layouts[small(random) % layouts.size()];
  // Limits run from 0 to 2 and are drawn apart for the two positions, so unequal limits are
  // covered too.
  c.mismatches = {small(random) % 3, small(random) % 3};
  std::vector<std::size_t> lengths;
  // Lengths run from 3 to 6. At such lengths the limits reach a large share of the possible
  // sequences, which makes ambiguous reads common.
  for (std::size_t u = 0; u < c.columns.size(); ++u) lengths.push_back(3 + small(random) % 4);
  // Few distinct values per column, so rows share values and reads fall
  // near several of them, as in a combinatorial sheet.
  std::vector<std::vector<std::string>> pools(c.columns.size());
  for (std::size_t u = 0; u < c.columns.size(); ++u)
    for (int v = 0; v < 4; ++v)
      pools[u].push_back(small(random) % 20 == 0 ? random_bases(random, lengths[u], "ACGTN", 5)
                                                 : random_bases(random, lengths[u], "ACGT", 4));
  // The set drops repeated rows and also sorts them, so row numbers in the sheet follow the sorted
  // order and not the order of drawing.
  std::set<std::vector<std::string>> rows;
  const std::size_t wanted = 1 + small(random) % 12;
  // A single-column layout has at most four distinct rows while up to 12 are wanted, so the loop
  // could run forever without the cap on attempts. The first insert always succeeds, so the sheet
  // is not empty.
  for (std::size_t attempt = 0; attempt < 100 && rows.size() < wanted; ++attempt) {
    std::vector<std::string> row;
    for (std::size_t u = 0; u < c.columns.size(); ++u) row.push_back(pools[u][small(random) % 4]);
    rows.insert(row);
  }
  c.sheet = make_sheet(c.columns, std::vector<std::vector<std::string>>(rows.begin(), rows.end()));
  return c;
}

TEST(SampleAssigner, AgreesWithCheckingEverySample) {
  std::mt19937 random(2024);
  std::size_t assigned = 0;
  std::size_t ambiguous = 0;
  for (int sheet_number = 0; sheet_number < 300; ++sheet_number) {
    const RandomCase c = random_case(random);
    const SampleAssigner assigner(c.sheet, c.mismatches);
    // Needs at least one row, which random_case ensures; with none the upper bound would wrap.
    std::uniform_int_distribution<std::size_t> row(0, c.sheet.rows.size() - 1);
    for (int read = 0; read < 200; ++read) {
      const std::size_t from = row(random);
      // Owns the text that observed is filled from and is declared in the same scope, so it lives
      // through both the oracle and the assigner call.
      std::array<std::string, kIndexColumns> storage;
      ObservedIndexes observed{};
      for (const IndexColumn column : c.columns) {
        const std::size_t i = static_cast<std::size_t>(column);
        storage[i] = random_read_index(random, c.sheet.index(from, column));
        observed[i] = storage[i];
      }
      const std::string expected = oracle(c.sheet, c.columns, c.mismatches, observed);
      ASSERT_EQ(describe(assigner.assign(observed), c.columns), expected)
          << "sheet " << sheet_number << " read " << read;
      // An assigned answer is the only one that starts with a capital S, so the first letter is
      // enough to tell it apart.
      assigned += expected[0] == 'S';
      ambiguous += expected == "ambiguous";
    }
  }
  // The random cases reach both kinds of answer.
  EXPECT_GT(assigned, 1000u);
  // Without these two floors the comparison could pass while the random data gave nothing but
  // misses.
  EXPECT_GT(ambiguous, 100u);
}

TEST(SampleAssigner, ThreadsGetTheSerialAnswers) {
  std::mt19937 random(99);
  std::vector<std::vector<std::string>> rows;
  std::set<std::string> seen;
  while (rows.size() < 96) {
    const std::string i7 = random_bases(random, 8, "ACGT", 4);
    // Only i7 is kept distinct. Two samples may still be near each other, so ambiguous answers are
    // possible; they too must be the same in both passes.
    if (seen.insert(i7).second) rows.push_back({i7, random_bases(random, 8, "ACGT", 4)});
  }
  const SampleSheet sheet = make_sheet({IndexColumn::kI7, IndexColumn::kI5}, rows);
  const SampleAssigner assigner(sheet, {1, 1});

  std::vector<std::array<std::string, 2>> reads;
  std::uniform_int_distribution<std::size_t> row(0, rows.size() - 1);
  for (int r = 0; r < 10000; ++r) {
    const std::size_t from = row(random);
    reads.push_back({random_read_index(random, rows[from][0]),
                     random_read_index(random, rows[from][1])});
  }
  // Both passes go through this lambda and share one assigner, with no lock around assign.
  const auto answer = [&](std::size_t r) {
    return describe(assigner.assign(dual(reads[r][0], reads[r][1])), assigner.columns());
  };
  std::vector<std::string> serial(reads.size());
  for (std::size_t r = 0; r < reads.size(); ++r) serial[r] = answer(r);

  // Sized before the threads start, so no thread makes the vector grow and move its elements.
  std::vector<std::string> threaded(reads.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Thread t takes reads t, t + 4, t + 8 and so on. No two threads write the same element, and
      // neighbouring elements are written by different threads.
      for (std::size_t r = t; r < reads.size(); r += 4) threaded[r] = answer(r);
    });
  // Joined before the comparison, which reads what the threads wrote.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(threaded, serial);
}

struct NameCase {
  const char* name;
  const char* header;
  const char* expected;  // "i7+i5", "i7" or "none"
};

TEST(IndexesFromName, IlluminaForms) {
  // A comment gives an index only as the last field of the name, so "@M1 1:N:0:ACGT extra" gives
  // none. The hash form is read from the first word and ends before a slash, so #ACGTAC/1 gives
  // ACGTAC. A half-empty pair such as ACGT+ is refused whole, not cut down to its i7.
  const std::vector<NameCase> cases = {
      {"dual comment", "@A00:1:FC:1:1101:1000:2000 1:N:0:ACGTACGT+TTGACCAA",
       "ACGTACGT+TTGACCAA"},
      {"without @", "A00:1:FC:1:1101:1000:2000 2:Y:18:ACGTACGT+TTGACCAA", "ACGTACGT+TTGACCAA"},
      {"i7 only", "@M1:2:FC:1:1:1:1 1:N:0:ACGTACGT", "ACGTACGT"},
      {"N in index", "@M1:2:FC:1:1:1:1 1:N:0:ACGTNCGT+NNNNNNNN", "ACGTNCGT+NNNNNNNN"},
      {"extra spaces and tab", "@M1:2:FC:1:1:1:1   \t 1:N:0:ACGT+TTGA  ", "ACGT+TTGA"},
      {"comment is the last field", "@M1:2 extra 1:N:0:ACGT", "ACGT"},
      {"no comment", "@A00:1:FC:1:1101:1000:2000", "none"},
      {"comment not last", "@M1 1:N:0:ACGT extra", "none"},
      {"sample number, no index", "@M1:2:FC:1:1:1:1 1:N:0:1", "none"},
      {"empty index", "@M1:2:FC:1:1:1:1 1:N:0:", "none"},
      {"empty i5", "@M1:2:FC:1:1:1:1 1:N:0:ACGT+", "none"},
      {"filter flag not Y or N", "@M1 1:X:0:ACGT", "none"},
      {"read not a number", "@M1 a:N:0:ACGT", "none"},
      {"hash form", "@HWI-ST:1:1:1:1#ACGTAC/1", "ACGTAC"},
      {"hash form without mate", "@HWI-ST:1:1:1:1#ACGTAC", "ACGTAC"},
      {"hash form dual", "@HWI-ST:1:1:1:1#ACGT+TTGA/2", "ACGT+TTGA"},
      {"hash form number", "@HWI-ST:1:1:1:1#0/1", "none"},
      {"hash form with comment", "@HWI-ST:1:1:1:1#ACGTAC/1 some text", "ACGTAC"},
      {"hash in the comment only", "@HWI-ST:1 x#ACGT", "none"},
      {"empty", "", "none"},
      {"spaces only", "   ", "none"},
  };
  for (const NameCase& c : cases) {
    const std::string_view header = c.header;
    const auto indexes = indexes_from_name(header);
    std::string actual = "none";
    // An absent result keeps the text "none". An empty i5 means a single index, so no plus sign is
    // added.
    if (indexes) {
      actual = std::string(indexes->i7);
      if (!indexes->i5.empty()) actual += "+" + std::string(indexes->i5);
      // Views into the name, not copies.
      EXPECT_GE(indexes->i7.data(), header.data()) << c.name;
      // Together with the check on the start, this keeps the end of i7 within the header as well,
      // which a copy elsewhere in memory would fail.
      EXPECT_LE(indexes->i7.data() + indexes->i7.size(), header.data() + header.size()) << c.name;
    }
    EXPECT_EQ(actual, c.expected) << c.name;
  }
}

}  // namespace
