/*
 * Checks how adapters are cut from the start of reads, from one read up to paired FASTQ files. The
 * matching step picks an adapter by its place in the list, trimming keeps the range of the read
 * behind it, and the file-level function applies both to the first file, keeps the second in step
 * and returns a count per adapter. Inputs are small enough to follow by hand.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ops/trim.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace {

using tolp::Read;
using tolp_test::TempDir;

// The largest int, given as max_distance so that any number of differences is accepted.
constexpr int kNone = 2147483647;

using tolp_test::error_of;

TEST(TrimRead, KeepsTheRangeAndCutsTheQualityToFit) {
  Read read("r", "AGATCGGA", "IIIIIIII");
  // The range counts from 0 and leaves out its end, so 5 to 8 of AGATCGGA is GGA.
  tolp_internal::trim_read(read, 5, 8);
  EXPECT_EQ(read, Read("r", "GGA", "III"));
  Read long_quality("r", "ACGT", "123456");
  tolp_internal::trim_read(long_quality, 1, 4);
  EXPECT_EQ(long_quality, Read("r", "CGT", "234"));
  Read whole("r", "ACGT", "IIII");
  // A start equal to the end is allowed and leaves an empty read.
  tolp_internal::trim_read(whole, 4, 4);
  EXPECT_EQ(whole, Read("r", "", ""));
  // An empty quality stays empty, as for FASTA reads, while one that is present but too short
  // throws in the next test.
  Read fasta("r", "AGATCGGA", "");
  tolp_internal::trim_read(fasta, 5, 8);
  EXPECT_EQ(fasta, Read("r", "GGA", ""));
}

TEST(TrimRead, RefusesAStartPastTheEnd) {
  Read read("r", "ACGT", "IIII");
  EXPECT_EQ(error_of([&] { tolp_internal::trim_read(read, 5, 4); }),
            "trim_read start greater than end");
  Read short_quality("r", "ACGT", "I");
  EXPECT_THROW(tolp_internal::trim_read(short_quality, 2, 4), std::out_of_range);
}

TEST(FirstMatchingAdapter, TakesTheFirstInListOrderAtTheStartOnly) {
  using tolp_internal::first_matching_adapter;
  struct Case {
    std::vector<std::string> adapters;
    std::string sequence;
    int max_distance;
    // An index into adapters, or adapters.size() when none matches.
    size_t expected;
  } cases[] = {
      {{"AGATC", "TTTT"}, "AGATCGGA", 0, 0},
      {{"TTTT", "AGTTC"}, "AGATCGGA", 1, 1},
      {{"AGTTC"}, "AGATCGGA", 0, 1},
      {{"AGAT", "AGATC"}, "AGATCGGA", 0, 0},
      {{"AGATC"}, "CCAGATCGG", 0, 1},
      // A read shorter than the adapter is never trimmed, even without a limit.
      {{"AGATCGGAAGAGC"}, "AGATC", kNone, 1},
      {{"AGATC"}, "TTTTT", kNone, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(first_matching_adapter(c.adapters, c.sequence, c.max_distance), c.expected)
        << c.sequence << " max " << c.max_distance;
}

TEST(TrimAdapters, TrimsReadZeroCountsAndDiscardsOnRequest) {
  TempDir dir;
  // With distance 0, a0 takes AGATC, which stands before AGAT in the list; a1 has AGATC only
  // further in and matches nothing; a2 is too short for AGATC and takes AGAT.
  const std::vector<Read> r1 = {Read("a0", "AGATCGGA", "IIIIIIII"), Read("a1", "CCAGATCGG", "JJJJJJJJJ"),
                                Read("a2", "AGAT", "KKKK")};
  const std::vector<Read> r2 = {Read("b0", "AGATCAAA", "11111111"), Read("b1", "TTTT", "2222"),
                                Read("b2", "GGGG", "3333")};
  tolp_test::write_file(dir.path("r1.fastq"), tolp_test::fastq_text(r1));
  tolp_test::write_file(dir.path("r2.fastq"), tolp_test::fastq_text(r2));
  const std::vector<std::string> input = {dir.path("r1.fastq"), dir.path("r2.fastq")};
  const std::vector<std::string> output = {dir.path("o1.fastq"), dir.path("o2.fastq")};
  for (bool discard : {false, true}) {
    const auto rows =
        tolp_internal::trim_adapters(input, output, {"AGATC", "AGAT"}, 0, discard, 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "AGAT");  // ties by label
    EXPECT_EQ(rows[1].label, "AGATC");
    EXPECT_EQ(rows[2].label, "NO_ADAPTER");
    // The mate b0 also begins with AGATC but stays whole, because only the first file is trimmed.
    std::vector<Read> kept1 = {Read("a0", "GGA", "III")}, kept2 = {r2[0]};
    // Discarding drops a1 together with its mate b1, so both files keep the same number of reads.
    if (!discard) {
      kept1.push_back(r1[1]);
      kept2.push_back(r2[1]);
    }
    // A read trimmed down to nothing did match an adapter, so it is written even when discarding.
    kept1.push_back(Read("a2", "", ""));
    kept2.push_back(r2[2]);
    EXPECT_EQ(tolp_test::read_file(output[0]), tolp_test::fastq_text(kept1)) << discard;
    EXPECT_EQ(tolp_test::read_file(output[1]), tolp_test::fastq_text(kept2)) << discard;
  }
}

TEST(TrimAdapters, ChecksArgumentsInOrder) {
  const std::vector<std::string> in = {"in.fastq"};
  // Each case but the last is also wrong in arguments checked later, so its message shows which
  // check comes first.
  struct Case {
    std::vector<std::string> input, output, adapters;
    int max_distance;
    const char* message;
  } cases[] = {
      {{}, {}, {}, -1, "input and output must be character vectors of the same length > 0"},
      {in, {}, {}, -1, "input and output must be character vectors of the same length > 0"},
      {in, in, {}, -1, "adapters must be a character vector of length > 0"},
      {in, in, {"A", ""}, -1, "adapters must not be empty strings"},
      {in, in, {"A"}, -1, "max_distance must be non-negative"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of([&] {
                tolp_internal::trim_adapters(c.input, c.output, c.adapters, c.max_distance, false,
                                             1);
              }),
              c.message);
}

}  // namespace
