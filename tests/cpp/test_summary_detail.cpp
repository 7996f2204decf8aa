/*
 * Checks the per-position quality quantiles and N fractions, first on reads in memory and then
 * through the runs over files. rows_of feeds reads to one DetailAccum and asks detail_rows for the
 * table; that result is the reference for partial accumulators and for file runs with one or more
 * threads. The text_of overloads flatten tables to strings so that a whole table compares at once.
 * The detailed summary, which gathers everything in one pass, must agree with the separate summary
 * and detail runs.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ops/detailed_summary.h"
#include "ops/summary_detail.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::DetailAccum;
using tolp_internal::DetailRow;
using tolp_internal::detail_rows;

std::vector<DetailRow> rows_of(const std::vector<Read>& reads, int offset = 33) {
  DetailAccum accum;
  for (const Read& read : reads) accum.add_read(read, offset);
  return detail_rows(accum);
}

// "position:q10/q25/q50/q75/q90:n_fraction" for each row, so whole tables
// compare in one expectation.
std::string text_of(const std::vector<DetailRow>& rows) {
  // std::to_string prints six decimals, so fractions that differ only beyond the sixth compare as
  // equal.
  std::string text;
  for (const DetailRow& r : rows) {
    text += std::to_string(r.position) + ":" + std::to_string(r.q10) + "/" +
            std::to_string(r.q25) + "/" + std::to_string(r.q50) + "/" + std::to_string(r.q75) +
            "/" + std::to_string(r.q90) + ":" + std::to_string(r.n_fraction) + " ";
  }
  return text;
}

// One-base reads whose scores are the given values (Phred+33).
std::vector<Read> one_base_reads(const std::vector<int>& scores) {
  std::vector<Read> reads;
  // Score 0 becomes '!' and 40 becomes 'I'. One base per read puts all the scores in the histogram
  // of position 1, so the tests control it fully.
  for (int score : scores)
    reads.emplace_back("r", "A", std::string(1, static_cast<char>(score + 33)));
  return reads;
}

TEST(SummaryDetailAccum, QuantilesAreTheLowestScoreReachingEachShare) {
  struct Case {
    std::vector<int> scores;
    std::string expected;
  };
  // With scores 0 to 9, s + 1 reads score s or less. The shares need 1, 2.5, 5, 7.5 and 9 reads,
  // first reached at 0, 2, 4, 7 and 8. Reaching a share exactly is enough: for {2, 40} the median
  // needs one read and stays at 2. No value is interpolated between scores.
  const std::vector<Case> cases = {
      {{7}, "1:7/7/7/7/7:0.000000 "},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "1:0/2/4/7/8:0.000000 "},
      // Order of the reads does not matter; ties stay on their score.
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, "1:0/2/4/7/8:0.000000 "},
      {{30, 30, 30, 10}, "1:10/10/30/30/30:0.000000 "},
      {{2, 40}, "1:2/2/2/40/40:0.000000 "},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(rows_of(one_base_reads(c.scores))), c.expected);
}

TEST(SummaryDetailAccum, ScoresAreClampedToTheHistogramRange) {
  // Byte 127 is score 94 at Phred+33, above the last bin; '!' at Phred+64
  // is below zero.
  EXPECT_EQ(text_of(rows_of({Read("r", "AC", std::string("\x7f!", 2))}, 33)),
            "1:93/93/93/93/93:0.000000 2:0/0/0/0/0:0.000000 ");
  // 33 - 64 is -31, which must count as score 0 and not index below the histogram.
  EXPECT_EQ(text_of(rows_of({Read("r", "A", "!")}, 64)), "1:0/0/0/0/0:0.000000 ");
  // 104 - 64 = 40 lies inside the range and passes unchanged.
  EXPECT_EQ(text_of(rows_of({Read("r", "A", "h")}, 64)), "1:40/40/40/40/40:0.000000 ");
}

TEST(SummaryDetailAccum, NFractionIsOverTheReadsThatReachAPosition) {
  const auto rows = rows_of({Read("a", "NAn", "III"), Read("b", "AN", "II"),
                             Read("c", "A", "I"), Read("d", "N", "I")});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows[0].n_fraction, 0.5);        // N, A, A, N
  EXPECT_DOUBLE_EQ(rows[1].n_fraction, 0.5);        // A, N
  // Read a alone has a third base, so one lower-case n makes the whole fraction; dividing by all
  // four reads would give 0.25.
  EXPECT_DOUBLE_EQ(rows[2].n_fraction, 1.0);        // n
  EXPECT_EQ(rows[2].position, 3);
}

TEST(SummaryDetailAccum, LeavesOutReadsWithoutBasesOrWithAMismatchedQuality) {
  // With every read left out there are no rows at all, rather than rows of zeros.
  EXPECT_TRUE(rows_of({Read("e", "", ""), Read("m", "NN", "I")}).empty());
  // '+' is 43, so the score is 10. The fraction of 0 shows that the N bases of the mismatched read
  // were not counted either.
  EXPECT_EQ(text_of(rows_of({Read("e", "", ""), Read("m", "NN", "I"), Read("k", "A", "+")})),
            "1:10/10/10/10/10:0.000000 ");
}

TEST(SummaryDetailAccum, CombiningPartsEqualsAccumulatingAllReads) {
  const std::vector<Read> reads = {Read("a", "ACGTN", "I5+!I"), Read("b", "AC", "#I"),
                                   Read("c", "NNNNNNN", "IIII555"), Read("d", "G", "(")};
  DetailAccum first, second, combined;
  // Odd numbers go to first, which gets b and d and covers 2 positions; even ones go to second,
  // which gets a and c and covers 7.
  for (size_t i = 0; i < reads.size(); ++i) (i % 2 ? first : second).add_read(reads[i], 33);
  // A shorter part added to a longer one and the other way round.
  combined.add(first);
  // The combined table has to grow from 2 positions to 7 here without losing the counts it already
  // holds.
  combined.add(second);
  EXPECT_EQ(text_of(detail_rows(combined)), text_of(rows_of(reads)));
  DetailAccum reversed;
  reversed.add(second);
  // Here the shorter part comes last, and positions 3 to 7 must stay as they are.
  reversed.add(first);
  EXPECT_EQ(text_of(detail_rows(reversed)), text_of(rows_of(reads)));
}

std::string write_reads(const tolp_test::TempDir& dir, const std::string& name,
                        const std::vector<Read>& reads) {
  const std::string path = dir.path(name);
  tolp_test::write_file(path, tolp_test::fastq_text(reads));
  return path;
}

// Reads whose lengths, bases and scores vary with their number.
std::vector<Read> varied_reads(size_t n, int seed) {
  std::vector<Read> reads;
  const std::string bases = "ACGTN";
  for (size_t i = 0; i < n; ++i) {
    // Lengths run from 1 to 23, and any 23 reads in a row include each length once, since 7 and 23
    // share no factor. There is no empty read, so none is left out of the tables.
    const size_t len = 1 + (i * 7 + seed) % 23;
    std::string seq, qual;
    for (size_t j = 0; j < len; ++j) {
      // A read repeats one letter, picked by 3i + seed modulo 5: with seed 1, read 0 is all C and
      // read 1 is all N.
      seq += bases[(i * 3 + j * 5 + seed) % bases.size()];
      // Scores run from 0 to 41, as bytes '!' to 'J', so no score is clamped at offset 33.
      qual += static_cast<char>(33 + (i * 11 + j * 13 + seed) % 42);
    }
    reads.emplace_back("r" + std::to_string(i), seq, qual);
  }
  return reads;
}

TEST(SummaryDetail, RunsGiveTheSameTablesAtEveryThreadCount) {
  tolp_test::TempDir dir;
  const auto r1_reads = varied_reads(3000, 1);
  const auto r2_reads = varied_reads(3000, 4);
  const auto r1 = write_reads(dir, "r1.fastq", r1_reads);
  const auto r2 = write_reads(dir, "r2.fastq", r2_reads);
  // The 0 sets no read limit, so the tables cover all 3000 reads and can be compared with rows_of.
  const auto serial = run_tolp_summary_detail({r1, r2}, true, 0, 1);
  ASSERT_EQ(serial.ends.size(), 2u);
  EXPECT_EQ(text_of(serial.ends[0]), text_of(rows_of(r1_reads)));
  EXPECT_EQ(text_of(serial.ends[1]), text_of(rows_of(r2_reads)));
  // Threads may finish their shares in varying order, and that must not show in the tables.
  for (int threads : {2, 4, 8}) {
    const auto parallel = run_tolp_summary_detail({r1, r2}, true, 0, threads);
    ASSERT_EQ(parallel.ends.size(), 2u);
    for (size_t e = 0; e < 2; ++e)
      EXPECT_EQ(text_of(parallel.ends[e]), text_of(serial.ends[e])) << threads;
  }
  // Running R1 alone must give the same table as its end of the pair: the ends do not affect each
  // other.
  const auto single = run_tolp_summary_detail({r1}, true, 0, 4);
  ASSERT_EQ(single.ends.size(), 1u);
  EXPECT_EQ(text_of(single.ends[0]), text_of(serial.ends[0]));
}

TEST(SummaryDetail, MaxReadsLimitsTheReadsSeenAndEmptyInputGivesNoRows) {
  tolp_test::TempDir dir;
  const auto reads = varied_reads(100, 2);
  const auto in = write_reads(dir, "in.fastq", reads);
  const auto limited = run_tolp_summary_detail({in}, true, 10, 1);
  // The limit keeps the first ten reads in file order, not just some ten of them.
  EXPECT_EQ(text_of(limited.ends[0]),
            text_of(rows_of(std::vector<Read>(reads.begin(), reads.begin() + 10))));
  const auto empty = write_reads(dir, "empty.fastq", {});
  // A file without reads is not an error: each input still gets its entry in ends, with no rows in
  // it.
  const auto none = run_tolp_summary_detail({empty, empty}, true, 0, 2);
  ASSERT_EQ(none.ends.size(), 2u);
  EXPECT_TRUE(none.ends[0].empty());
  EXPECT_TRUE(none.ends[1].empty());
}

// The sequence figures of one end as text: duplication levels, then the
// over-represented sequences and the adapter content.
std::string text_of(const tolp_internal::SequenceFigures& figures) {
  // Rows are joined in table order, so the same rows in another order count as a difference.
  std::string text;
  for (const auto& row : figures.duplication.rows)
    text += std::string(row.level) + ":" + std::to_string(row.distinct_percent) + "/" +
            std::to_string(row.reads_percent) + " ";
  for (const auto& row : figures.overrepresented)
    text += row.sequence + ":" + std::to_string(row.count) + " ";
  for (const auto& row : figures.adapter_content)
    text += std::to_string(row.position) + row.adapter + std::to_string(row.fraction) + " ";
  return text;
}

TEST(DetailedSummary, OnePassGivesTheTablesOfTheSummaryAndOfItsDetail) {
  tolp_test::TempDir dir;
  // Every tenth read repeats, so the duplication and over-represented
  // tables have rows.
  auto r1_reads = varied_reads(3000, 1);
  for (size_t i = 0; i < r1_reads.size(); i += 10) {
    r1_reads[i].sequence = r1_reads[0].sequence;
    // The quality has to be copied along with the sequence; otherwise the lengths would differ and
    // the read would be left out.
    r1_reads[i].quality = r1_reads[0].quality;
  }
  const auto r1 = write_reads(dir, "r1.fastq", r1_reads);
  const auto r2 = write_reads(dir, "r2.fastq", varied_reads(3000, 4));
  const std::vector<std::string> inputs[] = {{r1, r2}, {r1}};
  for (const auto& input : inputs) {
    // These two single-threaded runs are the reference; the combined run must match them for a
    // pair and for a single input.
    const auto summary = run_tolp_summary(input, true, 3, 0.1, 0, 1);
    const auto detail = run_tolp_summary_detail_sequences(input, true, 0, 1);
    for (int threads : {1, 4}) {
      const auto both = run_tolp_detailed_summary(input, true, 3, 0.1, 0, threads, true);
      // The sizes are asserted first because the loop below indexes the tables of both ends.
      ASSERT_EQ(both.summary.ends.size(), input.size());
      ASSERT_EQ(both.detail.sequences.size(), input.size());
      EXPECT_EQ(both.summary.insert_size, summary.insert_size) << threads;
      for (size_t e = 0; e < input.size(); ++e) {
        EXPECT_EQ(both.summary.ends[e].basic_stats.total_bases,
                  summary.ends[e].basic_stats.total_bases);
        EXPECT_EQ(both.summary.ends[e].length_distribution, summary.ends[e].length_distribution);
        EXPECT_EQ(text_of(both.detail.ends[e]), text_of(detail.ends[e])) << threads;
        EXPECT_EQ(text_of(both.detail.sequences[e]), text_of(detail.sequences[e])) << threads;
      }
    }
    // Two empty tables would also compare as equal, so this proves that the over-represented rows
    // really were compared.
    EXPECT_FALSE(detail.sequences[0].overrepresented.empty());
  }
}

TEST(SummaryDetail, RefusesNoneOrMoreThanTwoInputs) {
  // The files a, b and c need not exist, because the number of inputs is checked before any is
  // opened.
  for (const auto& inputs : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
    try {
      run_tolp_summary_detail(inputs, true, 0, 1);
      ADD_FAILURE() << "no error for " << inputs.size() << " inputs";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "input must contain 1 or 2 fastq files");
    }
    try {
      // The combined run must apply the same limit with the same message as the detail run.
      run_tolp_detailed_summary(inputs, true, 3, 0.1, 0, 1, false);
      ADD_FAILURE() << "no error for " << inputs.size() << " inputs";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "input must contain 1 or 2 fastq files");
    }
  }
}

}  // namespace
