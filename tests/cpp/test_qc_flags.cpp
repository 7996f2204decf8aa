/*
 * Checks how the measurements of one end of the reads become one pass, warn, fail or no-data flag
 * per FastQC module. Small builders fill a QcEndInput with just the tables a case needs, flag_of
 * runs qc_flags over it and picks out one module, and the tests compare its status and the value
 * that decided it. A table that was never set and a table set but empty are different inputs, and
 * both are covered. The later tests follow the limits in from rows and from FastQC-style text
 * files, then the whole path from native summary tables to flags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "ops/qc_flags.h"
#include "ops/qc_flags_summary.h"

namespace {

using tolp_internal::ArgumentError;
using tolp_internal::FormatError;
using tolp_internal::kFastqcLimits;
using tolp_internal::QcEndInput;
using tolp_internal::QcFlag;
using tolp_internal::QcLimits;
using tolp_internal::QcStatus;

// These texts are compared with the module name in each flag, so they have to match it letter for
// letter. They stand in the order in which the flags are expected.
const char* kBaseQuality = "Per base sequence quality";
const char* kTile = "Per tile sequence quality";
const char* kSequenceQuality = "Per sequence quality scores";
const char* kBaseContent = "Per base sequence content";
const char* kGc = "Per sequence GC content";
const char* kN = "Per base N content";
const char* kLength = "Sequence Length Distribution";
const char* kDuplication = "Sequence Duplication Levels";
const char* kOverrepresented = "Overrepresented sequences";
const char* kAdapter = "Adapter Content";

// The comparison is by text because `module` is a std::string. A module that is absent marks the
// test as failed but doesn't stop it; the caller goes on with a flag that has no value and the
// status kNoData.
QcFlag flag_of(const std::vector<QcFlag>& flags, const std::string& module) {
  for (const QcFlag& flag : flags)
    if (module == flag.module) return flag;
  ADD_FAILURE() << "no flag for " << module;
  return {"", std::nullopt, QcStatus::kNoData};
}

// Grades the whole end and then picks one flag, so a module is always judged with the other tables
// of the end in place, as in real use.
QcFlag flag_of(const QcEndInput& end, const std::string& module,
               const QcLimits& limits = kFastqcLimits) {
  return flag_of(tolp_internal::qc_flags(end, limits), module);
}

// 100 reads at one position, `counts` of A, C, G, T and N (in that order).
QcEndInput with_bases(double a, double c, double g, double t, double n = 0) {
  QcEndInput end;
  // The cases pass counts that add up to 100, so each count is also a percentage of the reads.
  // Counts are doubles, which lets a case use halves: 35.5 A and 14.5 T are exactly 21 points
  // apart.
  end.reads = a + c + g + t + n;
  end.base_content = std::vector<QcEndInput::BaseCount>{
      {1, 'A', a}, {1, 'C', c}, {1, 'G', g}, {1, 'T', t}, {1, 'N', n}};
  return end;
}

QcEndInput with_quality(double lower_quartile, double median) {
  QcEndInput end;
  end.reads = 100;
  // Position 1 is good throughout, so the flag must come from the worse position 2 and not from
  // the first row.
  end.base_quality = std::vector<QcEndInput::BaseQuality>{{1, 40, 40}, {2, lower_quartile, median}};
  return end;
}

// 1000 reads of 40 bases, with the table `fill` sets.
QcEndInput with(std::function<void(QcEndInput&)> fill) {
  QcEndInput end;
  end.reads = 1000;
  end.lengths = std::vector<QcEndInput::KeyCount>{{40, 1000}};
  // Runs last so that `fill` can replace the defaults, as the length test does with the table of
  // lengths.
  fill(end);
  return end;
}

// The other tile is off by just 0.5, so the tile under test decides. Its sign must not matter: a
// deviation of -10.5 is reported as 10.5.
QcEndInput with_tile_deviation(double deviation) {
  return with([=](QcEndInput& e) {
    e.tile_deviation =
        std::vector<QcEndInput::TileDeviation>{{"1101", 1, 0.5}, {"1102", 1, deviation}};
  });
}

// The 600 reads at `quality` outnumber the 10 and 390 on either side, which makes it the mode. The
// heavier upper neighbour would pull a mean upwards, so a mean taken in its place would miss the
// expected value.
QcEndInput with_mode(double quality) {
  return with([=](QcEndInput& e) {
    e.sequence_quality =
        std::vector<QcEndInput::KeyCount>{{quality - 1, 10}, {quality, 600}, {quality + 1, 390}};
  });
}

// GC rows off the theoretical curve by `percent` of 1000 reads in all.
QcEndInput with_gc_deviation(double percent) {
  return with([=](QcEndInput& e) {
    // Half of the deviation goes above the curve and half below, and the module adds up the
    // absolute differences. For 15 percent, `off` is 75: the rows hold 575 and 425 against 500
    // each, 150 reads of 1000 in all.
    const double off = percent * 10 / 2;
    e.sequence_gc = std::vector<QcEndInput::GcCount>{{500 + off, 500}, {500 - off, 500}};
  });
}

QcEndInput with_remaining(double percent) {
  return with([=](QcEndInput& e) { e.remaining_percent = percent; });
}

QcEndInput with_overrepresented(double percent) {
  return with([=](QcEndInput& e) {
    // The second sequence has half the share of the first. The module is judged by the largest
    // share and not by the sum: at 1 percent the sum would be 1.5 and fail, while the case expects
    // a warning.
    e.overrepresented_percent = std::vector<double>{percent, percent / 2};
  });
}

QcEndInput with_adapter(double percent) {
  return with([=](QcEndInput& e) {
    // Shares are fractions here while the flag reports percent. For 5 the rows hold 0, 0.025 and
    // 0.05, and the flag must give the highest, 5.
    e.adapter_content = std::vector<QcEndInput::AdapterShare>{
        {"Illumina Universal Adapter", 1, 0},
        {"Illumina Universal Adapter", 2, percent / 200},
        {"Illumina Universal Adapter", 3, percent / 100}};
  });
}

// Runs of G past the limit beside a FastQC adapter below it: FastQC's
// module knows only its own adapters.
QcEndInput with_poly_g(double percent) {
  return with([=](QcEndInput& e) {
    e.adapter_content = std::vector<QcEndInput::AdapterShare>{
        {"Illumina Universal Adapter", 1, 0.01}, {"Poly-G", 1, percent / 100}};
  });
}

// `value` is the measure that settled the status, not a fixed column. With a lower quartile of 9
// and a median of 40 it is the 9, but once both pass it is the median.
struct GradeCase {
  const char* what;
  QcEndInput end;
  const char* module;
  double value;
  QcStatus status;
};

// Every module at and just past its warn and fail limits, with the
// comparisons fastqc 0.11.9 showed on reads built to sit on them.
TEST(QcFlags, GradeEveryModuleAtItsLimits) {
  // Whether a value equal to a limit counts as past it differs by module. A median of 25 passes
  // and one of 20 still warns, but a mode of 27 already warns and one of 20 already fails.
  // Changing a comparison in the grading from strict to inclusive, or back, breaks a case here.
  const GradeCase cases[] = {
      {"median 25", with_quality(30, 25), kBaseQuality, 25, QcStatus::kPass},
      {"median 24.9", with_quality(30, 24.9), kBaseQuality, 24.9, QcStatus::kWarn},
      {"median 20", with_quality(30, 20), kBaseQuality, 20, QcStatus::kWarn},
      {"median 19", with_quality(30, 19), kBaseQuality, 19, QcStatus::kFail},
      {"lower quartile 10", with_quality(10, 40), kBaseQuality, 40, QcStatus::kPass},
      {"lower quartile 9", with_quality(9, 40), kBaseQuality, 9, QcStatus::kWarn},
      {"lower quartile 5", with_quality(5, 40), kBaseQuality, 5, QcStatus::kWarn},
      {"lower quartile 4", with_quality(4, 40), kBaseQuality, 4, QcStatus::kFail},
      {"median fails first", with_quality(9, 19), kBaseQuality, 19, QcStatus::kFail},
      {"tile 5", with_tile_deviation(-5), kTile, 5, QcStatus::kPass},
      {"tile 5.1", with_tile_deviation(5.1), kTile, 5.1, QcStatus::kWarn},
      {"tile -10", with_tile_deviation(-10), kTile, 10, QcStatus::kWarn},
      {"tile -10.5", with_tile_deviation(-10.5), kTile, 10.5, QcStatus::kFail},
      {"mode 28", with_mode(28), kSequenceQuality, 28, QcStatus::kPass},
      {"mode 27", with_mode(27), kSequenceQuality, 27, QcStatus::kWarn},
      {"mode 21", with_mode(21), kSequenceQuality, 21, QcStatus::kWarn},
      {"mode 20", with_mode(20), kSequenceQuality, 20, QcStatus::kFail},
      {"A-T 10", with_bases(30, 25, 25, 20, 0), kBaseContent, 10, QcStatus::kPass},
      {"G-C 11", with_bases(25, 20, 31, 24, 0), kBaseContent, 11, QcStatus::kWarn},
      {"A-T 20", with_bases(35, 25, 25, 15, 0), kBaseContent, 20, QcStatus::kWarn},
      {"A-T 21", with_bases(35.5, 25, 25, 14.5, 0), kBaseContent, 21, QcStatus::kFail},
      // Shares of the called bases: 26 A and 16 T of 80 called are 12.5 points
      // apart (10 of all 100 bases).
      {"N left out", with_bases(26, 19, 19, 16, 20), kBaseContent, 12.5, QcStatus::kWarn},
      {"gc 15", with_gc_deviation(15), kGc, 15, QcStatus::kPass},
      {"gc 16", with_gc_deviation(16), kGc, 16, QcStatus::kWarn},
      {"gc 30", with_gc_deviation(30), kGc, 30, QcStatus::kWarn},
      {"gc 31", with_gc_deviation(31), kGc, 31, QcStatus::kFail},
      {"N 5", with_bases(25, 25, 25, 20, 5), kN, 5, QcStatus::kPass},
      {"N 6", with_bases(25, 25, 25, 19, 6), kN, 6, QcStatus::kWarn},
      {"N 20", with_bases(20, 20, 20, 20, 20), kN, 20, QcStatus::kWarn},
      {"N 21", with_bases(20, 20, 20, 19, 21), kN, 21, QcStatus::kFail},
      {"remaining 70", with_remaining(70), kDuplication, 70, QcStatus::kPass},
      {"remaining 69.9", with_remaining(69.9), kDuplication, 69.9, QcStatus::kWarn},
      {"remaining 50", with_remaining(50), kDuplication, 50, QcStatus::kWarn},
      {"remaining 49.9", with_remaining(49.9), kDuplication, 49.9, QcStatus::kFail},
      {"overrepresented 0.1", with_overrepresented(0.1), kOverrepresented, 0.1, QcStatus::kPass},
      {"overrepresented 0.15", with_overrepresented(0.15), kOverrepresented, 0.15, QcStatus::kWarn},
      {"overrepresented 1", with_overrepresented(1), kOverrepresented, 1, QcStatus::kWarn},
      {"overrepresented 1.05", with_overrepresented(1.05), kOverrepresented, 1.05, QcStatus::kFail},
      {"adapter 5", with_adapter(5), kAdapter, 5, QcStatus::kPass},
      {"adapter 5.1", with_adapter(5.1), kAdapter, 5.1, QcStatus::kWarn},
      {"adapter 10", with_adapter(10), kAdapter, 10, QcStatus::kWarn},
      {"adapter 10.1", with_adapter(10.1), kAdapter, 10.1, QcStatus::kFail},
      {"poly-G is not an adapter here", with_poly_g(50), kAdapter, 1, QcStatus::kPass},
  };
  for (const GradeCase& c : cases) {
    const QcFlag flag = flag_of(c.end, c.module);
    EXPECT_EQ(flag.status, c.status) << c.what;
    // Stops the test here when there is no value, because the next line dereferences it.
    ASSERT_TRUE(flag.value.has_value()) << c.what;
    // Shares and deviations are worked out in floating point, so exact equality would be too
    // strict for values such as 69.9 or 12.5.
    EXPECT_NEAR(*flag.value, c.value, 1e-9) << c.what;
  }
}

// What fastqc 0.11.9 reports for 150-base reads: positions from 10 on in
// groups of 5 (adapter positions, which end at 139, in groups of 2), each
// group the mean of its positions.
TEST(QcFlags, PositionsAreJudgedInFastqcGroups) {
  // Builds an end whose reads all have one length, with faults in a few known places: poor quality
  // at positions 10 to 12, N and tile deviations at position 10, and adapters close to the end.
  // The same faults then give different values with and without groups.
  const auto reads_of = [](double length) {
    QcEndInput end;
    end.reads = 1000;
    end.lengths = std::vector<QcEndInput::KeyCount>{{length, 1000}};
    // Setting the table with emplace marks it as measured and gives a reference for the loop to
    // fill.
    auto& quality = end.base_quality.emplace();
    auto& content = end.base_content.emplace();
    auto& tiles = end.tile_deviation.emplace();
    auto& adapters = end.adapter_content.emplace();
    for (int p = 1; p <= length; ++p) {
      const bool poor = p >= 10 && p <= 12;
      quality.push_back({p, poor ? 10.0 : 40.0, poor ? 10.0 : 40.0});
      // At position 10 each of the four bases gives up 62.5 reads, 250 together, which the N row
      // below takes. The position still adds up to 1000 reads, a quarter of them N.
      for (const char base : {'A', 'C', 'G', 'T'})
        content.push_back({p, base, 250.0 - (p == 10) * 62.5});
      content.push_back({p, 'N', p == 10 ? 250.0 : 0.0});
      tiles.push_back({"1101", p, p == 10 ? -30.0 : 0.0});
      tiles.push_back({"1102", p, p == 10 ? 30.0 : 0.0});
      // 3 % of the reads have the k-mer from 13 bases before the end (137 of
      // 150), 3 % more from the last start (139).
      adapters.push_back({"Illumina Universal Adapter", p,
                          p >= length - 11 ? 0.06 : p >= length - 13 ? 0.03 : 0.0});
    }
    return end;
  };
  const QcEndInput long_reads = reads_of(150);
  // Positions 10 to 14 form one group: three at 10 and two at 40 average 110 / 5 = 22, which is a
  // warning, where position 10 alone would fail.
  EXPECT_EQ(flag_of(long_reads, kBaseQuality).value, 22);
  EXPECT_EQ(flag_of(long_reads, kBaseQuality).status, QcStatus::kWarn);
  // The 25 percent of N at position 10 is spread over the five positions of its group, 25 / 5 = 5,
  // which sits on the limit and passes.
  EXPECT_NEAR(*flag_of(long_reads, kN).value, 5, 1e-12);
  EXPECT_EQ(flag_of(long_reads, kN).status, QcStatus::kPass);
  // Each tile is averaged over the group first, which turns 30 into 30 / 5 = 6.
  EXPECT_NEAR(*flag_of(long_reads, kTile).value, 6, 1e-12);
  EXPECT_EQ(flag_of(long_reads, kTile).status, QcStatus::kWarn);
  // 136-137 holds 0 and 3 %, 138-139 holds 3 and 6 %; 140 on is past the last start.
  EXPECT_NEAR(*flag_of(long_reads, kAdapter).value, 4.5, 1e-12);
  EXPECT_EQ(flag_of(long_reads, kAdapter).status, QcStatus::kPass);

  // Reads of 75 bases have no groups.
  const QcEndInput short_reads = reads_of(75);
  // Each position now stands alone, so the same faults show in full: quality 10, N at 250 of 1000,
  // a tile off by 30, and the 6 percent of adapter that begins at position 64.
  EXPECT_EQ(flag_of(short_reads, kBaseQuality).value, 10);
  EXPECT_EQ(flag_of(short_reads, kBaseQuality).status, QcStatus::kFail);
  EXPECT_NEAR(*flag_of(short_reads, kN).value, 25, 1e-12);
  EXPECT_EQ(flag_of(short_reads, kTile).value, 30);
  EXPECT_NEAR(*flag_of(short_reads, kAdapter).value, 6, 1e-12);
}

// The value is the number of different lengths that have reads. One empty read among 1000 is
// enough to fail, whatever the count of lengths.
TEST(QcFlags, LengthsWarnWhenTheyDifferAndFailOnAnEmptyRead) {
  struct Case {
    std::vector<QcEndInput::KeyCount> lengths;
    double value;
    QcStatus status;
  };
  const Case cases[] = {
      {{{40, 1000}}, 1, QcStatus::kPass},
      {{{40, 999}, {41, 1}}, 2, QcStatus::kWarn},
      {{{0, 1}, {40, 999}}, 2, QcStatus::kFail},
      {{{39, 0}, {40, 10}}, 1, QcStatus::kPass},  // a length without reads is no length
  };
  for (const Case& c : cases) {
    const QcFlag flag = flag_of(with([&](QcEndInput& e) { e.lengths = c.lengths; }), kLength);
    EXPECT_EQ(flag.status, c.status);
    EXPECT_EQ(flag.value, c.value);
  }
  // As in fastqc, the module's limits do not change its rule.
  QcLimits limits = kFastqcLimits;
  // Two lengths would stay below a limit of 3, yet the flag must still warn.
  limits[tolp_internal::qc_limit_index("sequence_length")].warn = 3;
  EXPECT_EQ(flag_of(with([](QcEndInput& e) {
                      e.lengths = {{{40, 1}, {41, 1}}};
                    }),
                    kLength, limits)
                .status,
            QcStatus::kWarn);
}

TEST(QcFlags, TheMostCommonMeanQualityIsTheLowestOfEqualOnes) {
  // 35 and 20 tie at 500 reads and 35 is listed first, so neither the row order nor the higher
  // quality may win. The choice decides the grade: 20 fails and 35 would pass.
  const QcEndInput end = with([](QcEndInput& e) {
    e.sequence_quality = std::vector<QcEndInput::KeyCount>{{35, 500}, {20, 500}, {30, 10}};
  });
  const QcFlag flag = flag_of(end, kSequenceQuality);
  EXPECT_EQ(flag.value, 20);
  EXPECT_EQ(flag.status, QcStatus::kFail);
}

TEST(QcFlags, ModulesWithoutTheirTablesOrRowsHaveNoData) {
  // Modules without data still get a flag, with no value, rather than being left out of the list.
  QcEndInput none;  // nothing measured
  for (const QcFlag& flag : tolp_internal::qc_flags(none, kFastqcLimits)) {
    EXPECT_EQ(flag.status, QcStatus::kNoData) << flag.module;
    EXPECT_FALSE(flag.value.has_value()) << flag.module;
  }
  // Every table measured, none with rows: an end without reads, or reads
  // whose names carry no tile.
  QcEndInput empty;
  // The percentage remaining after deduplication is a single number without rows, so it is left
  // unset here.
  empty.base_quality.emplace();
  empty.tile_deviation.emplace();
  empty.sequence_quality.emplace();
  empty.base_content.emplace();
  empty.sequence_gc.emplace();
  empty.lengths.emplace();
  empty.overrepresented_percent.emplace();
  empty.adapter_content.emplace();
  for (const QcFlag& flag : tolp_internal::qc_flags(empty, kFastqcLimits))
    EXPECT_EQ(flag.status, QcStatus::kNoData) << flag.module;
  // With reads, no over-represented sequence is a value of 0.
  empty.reads = 10;
  const QcFlag overrepresented = flag_of(empty, kOverrepresented);
  EXPECT_EQ(overrepresented.status, QcStatus::kPass);
  EXPECT_EQ(overrepresented.value, 0);
  EXPECT_EQ(flag_of(empty, kTile).status, QcStatus::kNoData);
}

TEST(QcFlags, FlagsFollowFastqcOrderAndLeaveIgnoredModulesOut) {
  QcLimits limits = kFastqcLimits;
  std::vector<std::string> modules;
  // An end with nothing measured is enough to list the modules, because each still yields a flag.
  for (const QcFlag& flag : tolp_internal::qc_flags(QcEndInput{}, limits))
    modules.push_back(flag.module);
  EXPECT_EQ(modules,
            (std::vector<std::string>{kBaseQuality, kTile, kSequenceQuality, kBaseContent, kGc, kN,
                                      kLength, kDuplication, kOverrepresented, kAdapter}));
  // Base quality is graded by two limits, so both are ignored to drop the module. With the
  // adapters gone as well, 8 of the 10 modules are left, and the list starts and ends one module
  // further in.
  limits[tolp_internal::qc_limit_index("quality_base_median")].ignore = true;
  limits[tolp_internal::qc_limit_index("quality_base_lower")].ignore = true;
  limits[tolp_internal::qc_limit_index("adapter")].ignore = true;
  modules.clear();
  for (const QcFlag& flag : tolp_internal::qc_flags(QcEndInput{}, limits))
    modules.push_back(flag.module);
  EXPECT_EQ(modules.size(), 8u);
  EXPECT_EQ(modules.front(), kTile);
  EXPECT_EQ(modules.back(), kOverrepresented);
}

// Gives the message of the error, or an empty text when the rows are accepted, which then fails to
// match the message a case expects. An exception of another type is not caught and fails the test.
std::string argument_error(const std::vector<tolp_internal::QcLimitValues>& rows) {
  try {
    tolp_internal::qc_limits_from(rows);
  } catch (const ArgumentError& e) {
    return e.what();
  }
  return "";
}

// Turns the built-in limits into rows in the same order, so qc_limit_index also finds a limit's
// place among the rows. The cases below also count on this order when they change rows by number.
std::vector<tolp_internal::QcLimitValues> default_rows() {
  std::vector<tolp_internal::QcLimitValues> rows;
  for (const auto& limit : kFastqcLimits)
    rows.push_back({limit.name, limit.warn, limit.fail, limit.ignore});
  return rows;
}

TEST(QcFlags, HostLimitsAreCheckedRowByRow) {
  std::vector<tolp_internal::QcLimitValues> rows = default_rows();
  // With the warn limit lowered to 1, an N share of 2 percent warns, while the default limits let
  // it pass.
  rows[tolp_internal::qc_limit_index("n_content")].warn = 1;
  const QcLimits limits = tolp_internal::qc_limits_from(rows);
  EXPECT_EQ(flag_of(with_bases(49, 24, 24, 1, 2), kN, limits).status, QcStatus::kWarn);
  EXPECT_EQ(flag_of(with_bases(49, 24, 24, 1, 2), kN).status, QcStatus::kPass);

  struct Case {
    std::function<void(std::vector<tolp_internal::QcLimitValues>&)> change;
    std::string message;
  };
  // Each case breaks one rule in an otherwise valid set. Renaming the first row also leaves its
  // limit missing, but the unknown name is what must be reported.
  const Case cases[] = {
      {[](auto& r) { r[0].name = "kmer"; }, "unknown limit `kmer`"},
      {[](auto& r) { r.pop_back(); }, "the limit `adapter` is missing"},
      {[](auto& r) { r.push_back(r[2]); }, "the limit `tile` is given twice"},
      {[](auto& r) { r[3].fail = std::nan(""); },
       "the limits of `quality_sequence` must be finite numbers"},
      {[](auto& r) { r[1].ignore = true; },
       "`quality_base_median` and `quality_base_lower` grade one module: ignore both or neither"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one change from leaking into the next.
    std::vector<tolp_internal::QcLimitValues> changed = default_rows();
    c.change(changed);
    EXPECT_EQ(argument_error(changed), c.message);
  }
}

// The text is read from memory; the name given here serves as the path in error messages.
QcLimits read_limits(const std::string& text) {
  std::istringstream in(text);
  return tolp_internal::read_fastqc_limits(in, "limits.txt");
}

TEST(QcFlags, FastqcLimitsFilesOverrideTheDefaults) {
  // Covers what a file may hold: comments, blank lines, both kinds of line ending, and tabs or
  // runs of spaces between fields. `error` sets the fail limit, and `quality_base` sets both of
  // the base quality limits at once. A `kmer` line is accepted without effect, though a row of
  // that name is refused above.
  const QcLimits limits = read_limits(
      "# lab limits\r\n"
      "\n"
      "duplication\twarn\t80\n"
      "duplication  error 60.5\r\n"
      "kmer\twarn\t2\n"
      "quality_base ignore 1\n"
      "adapter ignore 0\n");
  const auto row = [&](const char* name) { return limits[tolp_internal::qc_limit_index(name)]; };
  EXPECT_EQ(row("duplication").warn, 80);
  EXPECT_EQ(row("duplication").fail, 60.5);
  EXPECT_TRUE(row("quality_base_median").ignore);
  EXPECT_TRUE(row("quality_base_lower").ignore);
  EXPECT_FALSE(row("adapter").ignore);
  EXPECT_EQ(row("tile").warn, 5);  // not in the file: the default
  // 75 lies between the file's limits of 80 and 60.5 and warns; under the default limits it would
  // pass.
  EXPECT_EQ(flag_of(with_remaining(75), kDuplication, limits).status, QcStatus::kWarn);

  const std::pair<std::string, std::string> bad[] = {
      {"tile warn\n", "limits.txt:1: expected `name warn|error|ignore value`"},
      {"\ntile warn 5 6\n", "limits.txt:2: expected `name warn|error|ignore value`"},
      {"tile fail 5\n", "limits.txt:1: `fail` is not warn, error or ignore"},
      {"tile warn five\n", "limits.txt:1: `five` is not a number"},
      {"tile warn 5x\n", "limits.txt:1: `5x` is not a number"},
      {"tile warn inf\n", "limits.txt:1: `inf` is not a number"},
      {"tiles warn 5\n", "limits.txt:1: unknown limit `tiles`"},
      {"quality_base_lower ignore 1\n", "limits.txt:1: unknown limit `quality_base_lower`"},
  };
  for (const auto& [text, message] : bad) {
    try {
      read_limits(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const FormatError& e) {
      EXPECT_EQ(e.what(), message);
      EXPECT_EQ(e.path(), "limits.txt");
    }
  }
  // A file that can't be opened raises its own error type, apart from the format errors above.
  EXPECT_THROW(tolp_internal::read_fastqc_limits_file("/nonexistent/limits.txt"),
               tolp_internal::OpenError);
}

// The program's flags come from the native tables of a summary and its
// detail, the same columns R passes.
TEST(QcFlags, NativeSummaryTablesFillTheInputs) {
  tolp_internal::SummaryResult summary;
  summary.ends.resize(2);
  // The reference is taken after the resize, since resizing the vector later could leave it
  // dangling.
  tolp_internal::EndTables& r1 = summary.ends[0];
  r1.basic_stats.total_sequences = 100;
  // Of the 94 called bases 90 are A and 4 are T, over 91 points apart, so the content fails. The 6
  // N among all 100 reads give the N warning.
  r1.per_base_content = {{1, 'A', 90, 0.9, 1}, {1, 'T', 4, 0.04, 1}, {1, 'N', 6, 0.06, 1}};
  r1.length_distribution = {{50, 60}, {51, 40}};
  // R2 has no reads.

  const auto plain = tolp_internal::summary_qc_flags(summary, nullptr);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(flag_of(plain[0], kBaseContent).status, QcStatus::kFail);
  EXPECT_EQ(flag_of(plain[0], kN).status, QcStatus::kWarn);
  EXPECT_EQ(flag_of(plain[0], kLength).status, QcStatus::kWarn);
  EXPECT_EQ(flag_of(plain[0], kBaseQuality).status, QcStatus::kNoData);
  EXPECT_EQ(flag_of(plain[0], kDuplication).status, QcStatus::kNoData);
  for (const QcFlag& flag : plain[1]) EXPECT_EQ(flag.status, QcStatus::kNoData) << flag.module;

  tolp_internal::SummaryDetail detail;
  // Values are picked to land clearly on one side of a limit: a median of 24 warns, 45 percent
  // remaining fails, and an adapter fraction of 0.06 becomes 6 percent and warns.
  detail.ends = {{{1, 2, 20, 24, 35, 38, 0.06, 1}}, {}};
  detail.sequences.resize(2);
  detail.sequences[0].duplication.remaining_percent = 45;
  detail.sequences[0].overrepresented = {{"ACGT", 2, 2.0, ""}};
  detail.sequences[0].adapter_content = {{1, "Illumina Universal Adapter", 0.06, 1}};
  detail.sequences[0].per_sequence_quality = {{20, 60}, {35, 40}};
  // The two rows are 10 reads above and 10 below the curve, 20 off in all; out of 100 reads that
  // is 20 percent, a warning.
  detail.sequences[0].per_sequence_gc = {{50, 60, 50}, {51, 40, 50}};
  detail.sequences[0].per_tile_quality = {{"1101", 1, -7, 1}, {"1102", 1, 7, 1}};
  const auto detailed = tolp_internal::summary_qc_flags(summary, &detail);
  EXPECT_EQ(flag_of(detailed[0], kBaseQuality).status, QcStatus::kWarn);
  EXPECT_EQ(flag_of(detailed[0], kBaseQuality).value, 24);
  EXPECT_EQ(flag_of(detailed[0], kDuplication).status, QcStatus::kFail);
  EXPECT_EQ(flag_of(detailed[0], kOverrepresented).status, QcStatus::kFail);
  EXPECT_EQ(flag_of(detailed[0], kAdapter).status, QcStatus::kWarn);
  EXPECT_EQ(flag_of(detailed[0], kSequenceQuality).value, 20);
  EXPECT_EQ(flag_of(detailed[0], kSequenceQuality).status, QcStatus::kFail);
  EXPECT_EQ(flag_of(detailed[0], kGc).value, 20);
  EXPECT_EQ(flag_of(detailed[0], kGc).status, QcStatus::kWarn);
  EXPECT_EQ(flag_of(detailed[0], kTile).value, 7);
  EXPECT_EQ(flag_of(detailed[0], kTile).status, QcStatus::kWarn);
  // The detail brings no rows for the second end, so adding it must not give that end any grades.
  for (const QcFlag& flag : detailed[1]) EXPECT_EQ(flag.status, QcStatus::kNoData) << flag.module;
}

}  // namespace
