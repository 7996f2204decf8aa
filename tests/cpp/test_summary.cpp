/*
 * Checks the summary tables first on reads held in memory, then through run_tolp_summary on FASTQ
 * files. In memory, reads go into an Accum and end_tables turns its totals into rows and means;
 * tables_of wraps both steps. Accums filled separately can be added together, and the result must
 * equal that of one Accum that saw all the reads. The file tests add pairing, thread counts, the
 * read limit and the check on the number of inputs.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ops/summary.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::Accum;
using tolp_internal::CountRows;
using tolp_internal::EndTables;
using tolp_internal::end_tables;

// The offset is subtracted from each quality byte: 'I' is 73, which scores 40 at offset 33 and 9
// at offset 64.
EndTables tables_of(const std::vector<Read>& reads, int offset = 33) {
  Accum accum;
  for (const Read& read : reads) accum.add_read(read, offset);
  return end_tables(accum);
}

// Flattens rows to position, base and count, so "1T2" means two reads have T at position 1. Row
// order is part of the text; the fraction is not.
std::string content_of(const EndTables& tables) {
  std::string text;
  for (const auto& row : tables.per_base_content)
    text += std::to_string(row.position) + row.base + std::to_string(row.count) + " ";
  return text;
}

// Means are compared exactly, without a tolerance, so combining partial totals may not introduce
// rounding differences.
void expect_same_tables(const EndTables& a, const EndTables& b) {
  EXPECT_EQ(a.basic_stats.total_sequences, b.basic_stats.total_sequences);
  EXPECT_EQ(a.basic_stats.total_bases, b.basic_stats.total_bases);
  EXPECT_EQ(a.basic_stats.seq_len_min, b.basic_stats.seq_len_min);
  EXPECT_EQ(a.basic_stats.seq_len_mean, b.basic_stats.seq_len_mean);
  EXPECT_EQ(a.basic_stats.seq_len_max, b.basic_stats.seq_len_max);
  EXPECT_EQ(a.basic_stats.gc_percent, b.basic_stats.gc_percent);
  // Stops here on unequal sizes, since the loop indexes both tables by the length of the first.
  ASSERT_EQ(a.per_base_quality.size(), b.per_base_quality.size());
  for (size_t j = 0; j < a.per_base_quality.size(); ++j) {
    EXPECT_EQ(a.per_base_quality[j].mean_q, b.per_base_quality[j].mean_q) << j;
    EXPECT_EQ(a.per_base_quality[j].n, b.per_base_quality[j].n) << j;
  }
  EXPECT_EQ(content_of(a), content_of(b));
  EXPECT_EQ(a.length_distribution, b.length_distribution);
  EXPECT_EQ(a.avg_read_quality, b.avg_read_quality);
}

TEST(SummaryAccum, OneReadWithBothQualityOffsets) {
  const EndTables t33 = tables_of({Read("r", "ACGTN", "IIIII")}, 33);
  EXPECT_EQ(t33.basic_stats.total_sequences, 1);
  EXPECT_EQ(t33.basic_stats.total_bases, 5);
  EXPECT_EQ(t33.basic_stats.seq_len_min, 5);
  EXPECT_EQ(t33.basic_stats.seq_len_mean, 5.0);
  EXPECT_EQ(t33.basic_stats.seq_len_max, 5);
  // C and G are 2 of 5 bases; the N stays in the denominator.
  EXPECT_EQ(t33.basic_stats.gc_percent, 40.0);
  ASSERT_EQ(t33.per_base_quality.size(), 5u);
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(t33.per_base_quality[j].position, j + 1);
    EXPECT_EQ(t33.per_base_quality[j].mean_q, 40.0);
    EXPECT_EQ(t33.per_base_quality[j].n, 1u);
  }
  EXPECT_EQ(content_of(t33), "1A1 2C1 3G1 4T1 5N1 ");
  EXPECT_EQ(t33.per_base_content[0].fraction, 1.0);
  // Rows are value, then count: one read with average quality 40.
  EXPECT_EQ(t33.avg_read_quality, (CountRows{{40, 1}}));
  EXPECT_EQ(t33.length_distribution, (CountRows{{5, 1}}));

  const EndTables t64 = tables_of({Read("r", "ACGTN", "IIIII")}, 64);
  EXPECT_EQ(t64.per_base_quality[0].mean_q, 9.0);
  EXPECT_EQ(t64.avg_read_quality, (CountRows{{9, 1}}));
  // Bytes below the offset score 0.
  EXPECT_EQ(tables_of({Read("r", "AC", "!!")}, 64).per_base_quality[1].mean_q, 0.0);
}

TEST(SummaryAccum, UpperCasesBasesAndSortsContentByPositionThenByte) {
  const EndTables t = tables_of({Read("a", "acgt", "IIII"), Read("b", "TGCA", "IIII"),
                                 Read("c", "Tnxa", "IIII")});
  // Position 3 sees g, C and x: an unknown letter gets its own row, upper-cased like the rest.
  // Position 4 sees t, A and a, which merge into 4A2 and 4T1.
  EXPECT_EQ(content_of(t), "1A1 1T2 2C1 2G1 2N1 3C1 3G1 3X1 4A2 4T1 ");
  // Two G or C bases each in the first two reads and none in the third: 4 of 12, with N and X
  // counted in the 12.
  EXPECT_EQ(t.basic_stats.gc_percent, 4 * 100.0 / 12);
  EXPECT_DOUBLE_EQ(t.per_base_content[1].fraction, 2.0 / 3);
}

TEST(SummaryAccum, ReadsOfDifferentLengthsAndRoundedMeans) {
  // Means 40 and (3 * 40 + 2 * 35) / 5 = 38; 2.5 rounds away from zero to 3.
  const EndTables t = tables_of({Read("a", "ACG", "III"), Read("b", "ACGTA", "IIIDD"),
                                 Read("c", "AC", "#$")});
  ASSERT_EQ(t.per_base_quality.size(), 5u);
  // The lengths are 3, 5 and 2, so three reads reach positions 1 and 2, two reach position 3 and
  // one goes on to 5.
  const uint64_t depth[] = {3, 3, 2, 1, 1};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(t.per_base_quality[j].n, depth[j]) << j;
  // Only read b gets this far, so the mean is its own D, 68 - 33 = 35; shorter reads do not pull
  // it down.
  EXPECT_EQ(t.per_base_quality[3].mean_q, 35.0);
  EXPECT_EQ(t.length_distribution, (CountRows{{2, 1}, {3, 1}, {5, 1}}));
  EXPECT_EQ(t.avg_read_quality, (CountRows{{3, 1}, {38, 1}, {40, 1}}));
  EXPECT_EQ(t.basic_stats.seq_len_min, 2);
  EXPECT_EQ(t.basic_stats.seq_len_max, 5);
  EXPECT_DOUBLE_EQ(*t.basic_stats.seq_len_mean, 10.0 / 3);
}

TEST(SummaryAccum, LeavesOutReadsWithoutBasesOrWithAMismatchedQuality) {
  // Only d has bases and a quality of equal length. The others must leave no trace in any table,
  // not even in total_sequences.
  const EndTables t = tables_of({Read("a", "ACGTA", "IIII"), Read("b", "", ""),
                                 Read("c", "GG", "III"), Read("d", "AC", "II")});
  EXPECT_EQ(t.basic_stats.total_sequences, 1);
  EXPECT_EQ(t.basic_stats.total_bases, 2);
  EXPECT_EQ(t.per_base_quality.size(), 2u);
  EXPECT_EQ(content_of(t), "1A1 2C1 ");
  EXPECT_EQ(t.length_distribution, (CountRows{{2, 1}}));
  EXPECT_EQ(t.basic_stats.gc_percent, 50.0);
}

TEST(SummaryAccum, NothingAccumulatedGivesZerosAndUndefinedMeans) {
  const EndTables t = tables_of({});
  EXPECT_EQ(t.basic_stats.total_sequences, 0);
  EXPECT_EQ(t.basic_stats.total_bases, 0);
  // A running minimum needs a start value; with no reads it must still be reported as 0.
  EXPECT_EQ(t.basic_stats.seq_len_min, 0);
  EXPECT_EQ(t.basic_stats.seq_len_max, 0);
  // Both would divide zero by zero, so they are left unset where the plain counts are 0.
  EXPECT_FALSE(t.basic_stats.seq_len_mean);
  EXPECT_FALSE(t.basic_stats.gc_percent);
  EXPECT_TRUE(t.per_base_quality.empty() && t.per_base_content.empty() &&
              t.length_distribution.empty() && t.avg_read_quality.empty());
}

TEST(SummaryAccum, CombiningThreadsEqualsAccumulatingAllReads) {
  const auto reads = tolp_test::make_reads(30, 12);
  std::vector<Read> varied;
  for (size_t i = 0; i < reads.size(); ++i) {
    Read r = reads[i];
    // Lengths cycle from 3 to 12. Both strings are cut alike, because a mismatch would drop the
    // read from the tables.
    r.sequence.resize(3 + i % 10);
    r.quality.resize(3 + i % 10);
    if (i % 4 == 0) r.sequence[0] = 'n';
    varied.push_back(r);
  }
  Accum parts[3];
  // 7 leaves remainder 1 when divided by 3, so the reads are dealt out in turn to parts 0, 1 and
  // 2.
  for (size_t i = 0; i < varied.size(); ++i) parts[(i * 7) % 3].add_read(varied[i], 33);
  Accum combined;
  // Starts from an empty Accum, so adding must grow the tables as well as sum them.
  for (const Accum& part : parts) combined.add(part);
  expect_same_tables(end_tables(combined), tables_of(varied));
}

std::string write_reads(const tolp_test::TempDir& dir, const std::string& name,
                        const std::vector<Read>& reads) {
  const std::string path = dir.path(name);
  tolp_test::write_file(path, tolp_test::fastq_text(reads));
  return path;
}

TEST(Summary, PairsRecordInsertSizesFromTheOverlap) {
  tolp_test::TempDir dir;
  // Pair 0 overlaps by 6 (insert 10); pair 1 does not; pair 2 overlaps by 4
  // with an N against an N, which is a match here; R2 of pair 3 is empty:
  // left out of the R2 tables, and without an overlap.
  const auto r1 = write_reads(dir, "r1.fastq",
                              {Read("a", "ACGTACGT", "IIIIIIII"), Read("b", "AAAA", "IIII"),
                               Read("c", "TTTTACNT", "IIIIIIII"), Read("d", "ACGTACGT", "IIIIIIII")});
  const auto r2 = write_reads(dir, "r2.fastq",
                              {Read("a", "AAACGTAC", "IIIIIIII"), Read("b", "AAAA", "IIII"),
                               Read("c", "CCCCANGT", "IIIIIIII"), Read("d", "", "")});
  for (int threads : {1, 4}) {
    const auto result = run_tolp_summary({r1, r2}, true, 4, 0, threads);
    ASSERT_EQ(result.ends.size(), 2u);
    EXPECT_EQ(result.ends[0].basic_stats.total_sequences, 4);
    // Each end is filtered by itself: the empty R2 of pair 3 lowers this count but not that of R1.
    EXPECT_EQ(result.ends[1].basic_stats.total_sequences, 3);
    // Insert size is both lengths less the overlap: 8 + 8 - 6 = 10 for pair 0 and 8 + 8 - 4 = 12
    // for pair 2. Pairs without an overlap add no row.
    EXPECT_EQ(result.insert_size, (CountRows{{10, 1}, {12, 1}})) << threads;
  }
  const auto single = run_tolp_summary({r1}, true, 4, 0, 1);
  EXPECT_EQ(single.ends.size(), 1u);
  EXPECT_TRUE(single.insert_size.empty());
}

TEST(Summary, MaxReadsLimitsTheReadsSeen) {
  tolp_test::TempDir dir;
  const auto in = write_reads(dir, "in.fastq", tolp_test::make_reads(100));
  EXPECT_EQ(run_tolp_summary({in}, true, 10, 0.1, 10ull, 1).ends[0].basic_stats.total_sequences,
            10);
  // A limit of 0 means no limit, so all 100 reads are seen.
  EXPECT_EQ(run_tolp_summary({in}, true, 10, 0.1, 0ull, 1).ends[0].basic_stats.total_sequences,
            100);
}

TEST(Summary, RefusesNoneOrMoreThanTwoInputs) {
  // The names need not exist: the count is checked before any file is opened, or the message would
  // be about opening "a".
  for (const auto& inputs :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
    try {
      run_tolp_summary(inputs, true, 10, 0.1, 1);
      ADD_FAILURE() << inputs.size();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "input must contain 1 or 2 fastq files");
    }
  }
}

}  // namespace
