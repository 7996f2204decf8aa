/*
 * Checks the quality filter at two levels: the pass or fail decision for one quality string, then
 * the kernel that applies it to batches of mates. A batch takes the read at one position of every
 * input, and its reads are routed to their outputs only if they all pass. The kernel adds to
 * counters the test owns, which are summed after the run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "ops/quality_filter.h"
#include "support/block_kernel_run.h"

namespace {

using tolp::Read;
using tolp_internal::QualityThresholds;
using tolp_internal::quality_passes;

TEST(QualityPasses, AppliesTheLowBaseLimitAndTheMeanInclusively) {
  struct Case {
    const char* quality;
    QualityThresholds thresholds;
    bool passes;
  } cases[] = {
      {"IIII", {20, 0, 10}, true},
      {"II+I", {20, 0, 10}, true},   // 10 is not below the threshold of 10
      {"II*I", {20, 0, 10}, false},  // 9 is
      {"I**I", {0, 1, 10}, false},   // two low bases, one allowed
      {"I*II", {0, 1, 10}, true},
      {"5555", {20, 0, 0}, true},    // mean exactly the minimum
      {"5555", {20.5, 0, 0}, false},
      {"", {0, 0, 0}, false},
      {"!!!!", {0, 0, 0}, true},
      {"  ", {0, 0, 0}, true},       // bytes below '!' score 0, not negative
      {"  ", {0, 1, 1}, false},
      {"\xC8", {100, 0, 0}, true},   // bytes above 127 keep their value
  };
  // Scores are the byte minus 33, so "5555" has mean 20 and passes a minimum of 20 but not 20.5.
  // An empty string fails even with all limits at 0.
  for (const auto& c : cases)
    EXPECT_EQ(quality_passes(c.quality, c.thresholds), c.passes)
        << '"' << c.quality << "\" min_mean " << c.thresholds.min_mean_quality << " max_low "
        << c.thresholds.max_low_q_bases << " threshold " << c.thresholds.low_q_threshold;
}

TEST(QualityPasses, AMeanThresholdThatIsNotANumberNeverDrops) {
  EXPECT_TRUE(quality_passes("!!!!", {std::nan(""), 0, 0}));
  // Four scores of 0 lie below the threshold of 1 and none is allowed, so the low-base limit still
  // drops the read.
  EXPECT_FALSE(quality_passes("!!!!", {std::nan(""), 0, 1}));
}

TEST(QualityFilterKernel, KeepsOrDropsTheWholeBatchAndCountsIt) {
  const std::vector<std::string> output{"r1.fastq", "r2.fastq"};
  tolp_internal::PerThread<tolp_internal::FilterCounts> counts(false);
  auto kernel = tolp_internal::quality_filter_kernel(output, {20, 0, 10}, &counts);
  const Read good("a", "ACGT", "IIII");
  const Read fine("b", "ACGT", "II+I");
  // Batch 0 passes; batch 1 fails on an empty quality, batch 2 on a low
  // base of read 1; batch 3 passes.
  const auto routed = tolp_test::run_block_kernel(
      kernel, {{good, good, Read("c", "ACGT", "II*I"), fine}, {fine, Read("d", "ACGT", ""), good, good}});
  // Routes come grouped by output, not by batch: batches 0 and 3 for r1.fastq, then the same two
  // for r2.fastq.
  const tolp_test::Routed expected{{"r1.fastq", good}, {"r1.fastq", fine}, {"r2.fastq", fine},
                                   {"r2.fastq", good}};
  EXPECT_EQ(routed, expected);
  uint64_t kept = 0, dropped = 0;
  counts.for_each([&](const tolp_internal::FilterCounts& c) {
    kept += c.kept;
    dropped += c.dropped;
  });
  // Counts are in batches, so two kept batches of two reads give 2, not 4.
  EXPECT_EQ(kept, 2u);
  EXPECT_EQ(dropped, 2u);
  try {
    // One input block gives batches of one read, against two outputs.
    tolp_test::run_block_kernel(kernel, {{good}});
    ADD_FAILURE() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "tolp_quality_filter expected reads.size() == output.size()");
  }
}

}  // namespace
