/*
 * Tests the checks on barcodes and labels that are to become part of output file names. Barcodes
 * must be upper-case IUPAC letters and distinct from one another, while labels may use a wider set
 * of characters but not start with a dot. Both checks refuse with an ArgumentError whose message
 * quotes the value at fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/name_checks.h"
#include "support/error_of.h"

namespace {

using tolp_test::error_of;

const std::string kBarcodeRule = "barcodes must be upper-case IUPAC letters (ACGTURYSWKMBDHVN): ";
const std::string kLabelRule =
    "sample name must be letters, digits, '.', '_' or '-', not starting with '.': ";

TEST(BarcodesForPaths, RefuseWhatCannotBeAFileNameAndNameIt) {
  // The message names the entry at fault, wherever it stands in the list. Control characters and
  // bytes outside ASCII are escaped one by one, so the two UTF-8 bytes of one accented letter give
  // two escapes.
  struct Case {
    std::vector<std::string> barcodes;
    std::string message;
  } cases[] = {
      {{"ACGT", "../../evil"}, kBarcodeRule + "\"../../evil\""},
      {{"../ACGT"}, kBarcodeRule + "\"../ACGT\""},
      {{"AC GT"}, kBarcodeRule + "\"AC GT\""},
      {{"A*"}, kBarcodeRule + "\"A*\""},
      {{"ACGT/"}, kBarcodeRule + "\"ACGT/\""},
      {{""}, kBarcodeRule + "\"\""},
      {{"acgt"}, kBarcodeRule + "\"acgt\""},  // reads are compared case-sensitively
      {{"ACGT\n"}, kBarcodeRule + "\"ACGT\\x0a\""},
      {{"AC\"GT"}, kBarcodeRule + "\"AC\\\"GT\""},
      {{"ACG\xc3\xa9"}, kBarcodeRule + "\"ACG\\xc3\\xa9\""},
      {{"ACGT", "TTTT", "ACGT"}, "barcodes must be distinct: \"ACGT\" is given more than once"},
      // Every IUPAC code, and a set of distinct barcodes, pass.
      {{"ACGTURYSWKMBDHVN"}, "<no error>"},
      {{"ACGT", "ACGTA", "TTTT"}, "<no error>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of([&] { tolp_internal::check_barcodes_for_paths(c.barcodes); }), c.message)
        << c.barcodes.back();
  // error_of compares only the text, so the exception's type is checked separately here.
  EXPECT_THROW(tolp_internal::check_barcodes_for_paths({"A*"}), tolp_internal::ArgumentError);
}

TEST(SafeLabel, AllowsOneVisibleFileNameComponent) {
  struct Case {
    std::string label;
    bool safe;
  } cases[] = {
      {"../x", false}, {".hidden", false}, {"a/b", false},  {"", false},
      {"..", false},   {"a\\b", false},    {"a b", false},  {"a:b", false},
      {"a\tb", false}, {"é", false},       {"ok-1.a_B", true}, {"NO_MATCH", true},
      {"x.", true},    {"-x", true},
  };
  for (const Case& c : cases) {
    // The yes-or-no test and the throwing check must agree on each label. A dot is refused only in
    // first place: "x." passes and ".hidden" does not.
    EXPECT_EQ(tolp_internal::is_safe_label(c.label), c.safe) << c.label;
    EXPECT_EQ(error_of([&] { tolp_internal::check_safe_label(c.label, "sample name"); }),
              c.safe ? "<no error>" : kLabelRule + tolp_internal::quoted(c.label))
        << c.label;
  }
  EXPECT_THROW(tolp_internal::check_safe_label("../x", "label"), tolp_internal::ArgumentError);
}

}  // namespace
