/*
 * Checks the merging of overlapping mates from the inside out: parsing the consensus mode,
 * deciding the bases of an overlap, summing up the results and a whole run over FASTQ files.
 * merge_mates is given R2 already reverse-complemented, with its quality in the matching order,
 * while run_tolp_merge_pairs starts from R2 as it stands in the file. MergeStats gathers totals
 * that can be added together, one per thread, and summarize_merge turns them into means that stay
 * unset where there are too few pairs.
 */
#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <stdexcept>

#include "ops/merge_pairs.h"
#include "ops/per_thread.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::ConsensusMode;
using tolp_internal::merge_mates;

TEST(ConsensusMode, FoldsCaseAndRefusesOtherNames) {
  EXPECT_EQ(tolp_internal::parse_consensus_mode("MEAN"), ConsensusMode::mean);
  EXPECT_EQ(tolp_internal::parse_consensus_mode("Max"), ConsensusMode::max);
  EXPECT_EQ(tolp_internal::parse_consensus_mode("r1"), ConsensusMode::r1);
  EXPECT_EQ(tolp_internal::parse_consensus_mode("R2"), ConsensusMode::r2);
  // Only case is folded: the name has to match as a whole, so "max " with its trailing space is
  // refused, as is an empty name.
  for (const char* name : {"avg", "", "r3", "max "}) {
    try {
      tolp_internal::parse_consensus_mode(name);
      // Reached only if the parser did not throw.
      ADD_FAILURE() << "accepted " << name;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "consensus_mode must be one of ('max','mean','r1','r2')");
    }
  }
}

TEST(MergeMates, DecidesEachOverlapPositionByMode) {
  // b1 and c1 are R1's base and quality character, b2 and c2 those of R2; base and quality are
  // what the merged read should hold. In mean mode the quality is averaged even where the bases
  // disagree, while the base comes from the better mate. Modes r1 and r2 take base and quality
  // from their mate even when the other scores higher.
  struct Case {
    ConsensusMode mode;
    char b1, c1, b2, c2;
    const char* base;
    const char* quality;
  } cases[] = {
      {ConsensusMode::max, 'A', '5', 'C', '5', "A", "5"},  // R1 wins ties
      {ConsensusMode::max, 'A', '5', 'C', 'I', "C", "I"},
      {ConsensusMode::max, 'A', 'I', 'C', '5', "A", "I"},
      {ConsensusMode::max, 'A', '5', 'A', 'I', "A", "I"},  // agreement keeps the higher
      {ConsensusMode::mean, 'A', 'I', 'A', '5', "A", "?"},  // (73 + 53) / 2 = 63
      {ConsensusMode::mean, 'A', 'I', 'A', 'H', "A", "I"},  // 72.5 rounds up
      {ConsensusMode::mean, 'A', '5', 'C', 'I', "C", "?"},  // R2's base when it is better
      {ConsensusMode::mean, 'A', '5', 'C', '5', "A", "5"},
      {ConsensusMode::r1, 'A', '5', 'C', 'I', "A", "5"},
      {ConsensusMode::r2, 'A', 'I', 'C', '5', "C", "5"},
  };
  for (const auto& c : cases) {
    // One-base mates with an overlap of 1 leave no flanks, so the merged read is just the position
    // under test.
    const Read merged = merge_mates(Read("p", std::string(1, c.b1), std::string(1, c.c1)),
                                    std::string(1, c.b2), std::string(1, c.c2), 1, c.mode, true);
    EXPECT_EQ(merged, Read("p", c.base, c.quality))
        << static_cast<int>(c.mode) << " " << c.b1 << c.c1 << "/" << c.b2 << c.c2;
  }
}

TEST(MergeMates, KeepsFlanksOnlyWhenAsked) {
  // R2 AAACGTAC reverse-complemented is GTACGTTT; the mates overlap by 6.
  const Read r1("pair", "ACGTACGT", "ABCDEFGH");
  // The merged length is 8 + 8 - 6 = 10: two bases of R1 alone, six shared, two of R2 alone.
  const std::string s2 = "GTACGTTT";
  // Lower case here against upper case in R1 shows which mate each merged quality came from. Mode
  // r1 gives ABCDEFGH and then gh; mode r2 gives AB and then all of abcdefgh.
  const std::string q2 = "abcdefgh";
  EXPECT_EQ(merge_mates(r1, s2, q2, 6, ConsensusMode::r1, true),
            Read("pair", "ACGTACGTTT", "ABCDEFGHgh"));
  EXPECT_EQ(merge_mates(r1, s2, q2, 6, ConsensusMode::r2, true),
            Read("pair", "ACGTACGTTT", "ABabcdefgh"));
  // Without flanks only the six shared positions remain, so R1 loses its leading AC and R2 its
  // trailing TT.
  EXPECT_EQ(merge_mates(r1, s2, q2, 6, ConsensusMode::r1, false), Read("pair", "GTACGT", "CDEFGH"));
}

TEST(MergeStats, SummarisesWithUndefinedMeansWhereThereIsTooLittle) {
  tolp_internal::MergeStats stats;
  // Unmerged pairs are counted but add nothing to the means, so all four stay unset.
  stats.unmerged = 3;
  auto none = tolp_internal::summarize_merge(stats);
  EXPECT_EQ(none.merged_reads, 0);
  EXPECT_EQ(none.unmerged_reads, 3);
  EXPECT_FALSE(none.mean_insert_size || none.sd_insert_size || none.mean_overlap ||
               none.mean_mismatch_rate);

  // The arguments are insert size, overlap and mismatches; the pair's mismatch rate is 5 / 50 =
  // 0.1.
  stats.add_merged(100, 50, 5);
  auto one = tolp_internal::summarize_merge(stats);
  EXPECT_EQ(one.mean_insert_size, 100.0);
  // One pair has a mean but no spread: the deviation is left unset and not given as 0.
  EXPECT_FALSE(one.sd_insert_size);
  EXPECT_EQ(one.mean_overlap, 50.0);
  EXPECT_EQ(one.mean_mismatch_rate, 0.1);

  tolp_internal::MergeStats other;
  other.add_merged(110, 40, 0);
  stats.add(other);
  auto two = tolp_internal::summarize_merge(stats);
  EXPECT_EQ(two.merged_reads, 2);
  EXPECT_EQ(two.unmerged_reads, 3);
  EXPECT_EQ(two.mean_insert_size, 105.0);
  // Sizes 100 and 110 each lie 5 from the mean of 105, so the root of (25 + 25) / 2 is 5. Dividing
  // by n - 1 would give about 7.07.
  EXPECT_EQ(two.sd_insert_size, 5.0);  // population form
  EXPECT_EQ(two.mean_overlap, 45.0);
  // The mean of the pairs' own rates, (0.1 + 0) / 2. Pooling the counts would give 5 / 90 instead.
  EXPECT_EQ(two.mean_mismatch_rate, 0.05);
}

TEST(MergeStats, MeanMismatchRateDoesNotDependOnHowPairsWereSplit) {
  // Mismatch rates 0.1, 0.2 and 0.3: added as doubles, (0.1 + 0.2) + 0.3
  // and (0.3 + 0.2) + 0.1 differ in the last bit.
  const struct {
    uint64_t insert;
    int overlap, mismatches;
  } pairs[] = {{100, 10, 1}, {100, 5, 1}, {100, 10, 3}};
  tolp_internal::MergeStats in_order;
  tolp_internal::MergeStats parts[3];
  for (int i = 0; i < 3; ++i) {
    in_order.add_merged(pairs[i].insert, pairs[i].overlap, pairs[i].mismatches);
    parts[i].add_merged(pairs[i].insert, pairs[i].overlap, pairs[i].mismatches);
  }
  tolp_internal::MergeStats reversed;
  // Adds the parts last to first, as may happen when threads' results are combined in another
  // order.
  for (int i = 2; i >= 0; --i) reversed.add(parts[i]);
  const auto a = tolp_internal::summarize_merge(in_order);
  const auto b = tolp_internal::summarize_merge(reversed);
  ASSERT_TRUE(a.mean_mismatch_rate && b.mean_mismatch_rate);
  // Exact equality is intended, since a difference in the last bit is what this test looks for.
  // The comparison with 0.2 below it allows the usual rounding.
  EXPECT_EQ(*a.mean_mismatch_rate, *b.mean_mismatch_rate);
  EXPECT_DOUBLE_EQ(*a.mean_mismatch_rate, 0.2);
}

TEST(PerThread, CombinesEveryThreadsElement) {
  tolp_internal::PerThread<tolp_internal::MergeStats> stats(true);
  // Each thread increments its own element, so no lock or atomic is needed. The elements are read
  // only after parallel_for has returned, when no iteration is still running.
  tbb::parallel_for(0, 100000, [&stats](int) { ++stats.local().merged; });
  uint64_t total = 0;
  stats.for_each([&total](const tolp_internal::MergeStats& s) { total += s.merged; });
  EXPECT_EQ(total, 100000u);
}

TEST(MergePairs, WritesMergedAndUnmergedReadsAndCounts) {
  tolp_test::TempDir dir;
  const std::string r1 = dir.path("r1.fastq");
  const std::string r2 = dir.path("r2.fastq");
  // Pair a overlaps by 6 once R2 is reverse-complemented to GTACGTTT; pair b, all A against all G,
  // does not merge.
  tolp_test::write_file(r1, tolp_test::fastq_text({Read("a", "ACGTACGT", "IIIIIIII"),
                                                   Read("b", "AAAAAAAA", "IIIIIIII")}));
  tolp_test::write_file(r2, tolp_test::fastq_text({Read("a2", "AAACGTAC", "ABCDEFGH"),
                                                   Read("b2", "GGGGGGGG", "HHHHHHHH")}));
  const std::string merged = dir.path("merged.fastq");
  const std::vector<std::string> unmerged{dir.path("u1.fastq"), dir.path("u2.fastq")};
  // Both passes write to the same paths, so the second also shows that earlier outputs are
  // replaced and not extended.
  for (int threads : {1, 4}) {
    auto summary = run_tolp_merge_pairs({r1, r2}, merged, unmerged, 4, 0, "r1", true, true,
                                         threads);
    EXPECT_EQ(summary.merged_reads, 1);
    EXPECT_EQ(summary.unmerged_reads, 1);
    EXPECT_EQ(summary.mean_insert_size, 10.0);
    EXPECT_EQ(summary.mean_overlap, 6.0);
    EXPECT_EQ(summary.mean_mismatch_rate, 0.0);
    // Just one pair merged, too few for a deviation.
    EXPECT_FALSE(summary.sd_insert_size);
    // R2's quality is reversed along with its sequence: HG follow R1's bases.
    EXPECT_EQ(tolp_test::read_file(merged), "@a\nACGTACGTTT\n+\nIIIIIIIIBA\n");
    EXPECT_EQ(tolp_test::read_file(unmerged[0]), "@b\nAAAAAAAA\n+\nIIIIIIII\n");
    // An unmerged R2 is written as it was read; reverse-complemented it would be all C.
    EXPECT_EQ(tolp_test::read_file(unmerged[1]), "@b2\nGGGGGGGG\n+\nHHHHHHHH\n");
  }
}

TEST(MergePairs, ALengthMismatchStopsTheRunAndRemovesOutputs) {
  tolp_test::TempDir dir;
  const std::string r1 = dir.path("r1.fastq");
  const std::string r2 = dir.path("r2.fastq");
  tolp_test::write_file(r1, tolp_test::fastq_text({Read("a", "ACGTACGT", "IIIIIIII"),
                                                   Read("b", "ACGTACGT", "IIIIIIII")}));
  // The second record has nine quality characters for eight bases. The first pair is sound and
  // would merge, so the run fails with mergeable data already in its input.
  tolp_test::write_file(r2, tolp_test::fastq_text({Read("a2", "AAACGTAC", "IIIIIIII"),
                                                   Read("b2", "AAACGTAC", "IIIIIIIII")}));
  const std::string merged = dir.path("merged.fastq");
  try {
    // An empty list of unmerged outputs is accepted by the call; the error expected here is about
    // the reads.
    run_tolp_merge_pairs({r1, r2}, merged, {}, 4, 0, "max", true, true, 1);
    ADD_FAILURE() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "FASTQ sequence and quality lengths differ: 8 and 9 (" + r2 + ", line 8)");
  }
  EXPECT_FALSE(tolp_test::file_exists(merged));
}

}  // namespace
