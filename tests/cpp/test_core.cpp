/*
 * Checks the string and vector helpers, the limits enforced by TolpRunConfig, and the option store
 * behind tolp_options. Setting an option returns the value it replaces, and reading ignores the
 * value passed. The store outlives a single call, so the tests that change it put the defaults
 * back before they end. config_from_options then turns the stored values into a run configuration.
 */
#include <gtest/gtest.h>

#include "core/options.h"
#include "core/sequence.h"

namespace {

// Bytes other than ACGT still change place with the rest: acgtRY reversed is YRtgca, and
// complementing the four bases gives YRacgt.
TEST(ReverseComplement, ComplementsAcgtInBothCasesAndKeepsOtherBytes) {
  EXPECT_EQ(tolp::reverse_complement(""), "");
  EXPECT_EQ(tolp::reverse_complement("ACGTN"), "NACGT");
  EXPECT_EQ(tolp::reverse_complement("acgtRY"), "YRacgt");
}

// A suffix longer than the string is a plain false, and the empty suffix matches.
TEST(EndsWith, IsByteExactAndCaseSensitive) {
  struct Case {
    const char* s;
    const char* suffix;
    bool expected;
  } cases[] = {{"abc", "", true},          {"", ".mem", false},
               {".mem", ".mem", true},     {"x.MEM", ".mem", false},
               {"a.fastq.gz", ".gz", true}, {"a.gz.tolp", ".gz", false}};
  for (const auto& c : cases) EXPECT_EQ(tolp::ends_with(c.s, c.suffix), c.expected) << c.s;
}

TEST(Zip, StopsAtTheShorterVector) {
  auto pairs = tolp::zip(std::vector<std::string>{"a", "b", "c"}, std::vector<int>{1, 2});
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1], std::make_pair(std::string("b"), 2));
  EXPECT_TRUE(tolp::zip(std::vector<std::string>{}, std::vector<int>{1}).empty());
}

TEST(RunConfig, ValidatesInOrderAndReportsTheFirstBadValue) {
  EXPECT_NO_THROW(tolp::TolpRunConfig(65535, 22, 22, 9, false, 0));
  // The second case has two bad values, block size 0 and level 0, and must name the block size:
  // that check comes first.
  struct Case {
    uint64_t blocksize;
    int tolp, zstd, gzip;
    const char* message;
  } cases[] = {
      {1, 0, 3, 6, "tolp compress level must be between 1 and 22"},
      {0, 0, 3, 6, "blocksize must be between 1 and 65535"},
      {65536, 3, 3, 6, "blocksize must be between 1 and 65535"},
      {1, 3, 23, 6, "zstd compress level must be between 1 and 22"},
      {1, 3, 3, 10, "gzip compress level must be between 1 and 9"},
  };
  for (const auto& c : cases) {
    try {
      tolp::TolpRunConfig config(c.blocksize, c.tolp, c.zstd, c.gzip, false, 0);
      ADD_FAILURE() << "no throw for " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  tolp::TolpRunConfig config(10, 3, 3, 6, true, 5);
  // Without a check set by the caller, a configuration has none, and the pointers must be null
  // rather than indeterminate.
  EXPECT_EQ(config.interrupt_check, nullptr);
  EXPECT_EQ(config.interrupt_data, nullptr);
}

// Returns the message of a refused call, or an empty string when it was accepted. An accepted call
// with `set` has changed the store.
std::string option_error(const std::string& name, int value, bool set) {
  try {
    tolp_options(name, value, set);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(Options, ReadSetAndRangeChecks) {
  EXPECT_EQ(tolp_options("blocksize", 12345, false), 65535);
  EXPECT_EQ(tolp_options("gzip_compress_level", 9, true), 6);
  EXPECT_EQ(tolp_options("gzip_compress_level", 0, false), 9);
  tolp_options("gzip_compress_level", 6, true);

  EXPECT_EQ(option_error("blocksize", 0, true), "blocksize must be between 1 and 65535");
  EXPECT_EQ(option_error("blocksize", 65536, true), "blocksize must be between 1 and 65535");
  // Both refused values above must have left the stored one untouched.
  EXPECT_EQ(tolp_options("blocksize", 0, false), 65535);
  EXPECT_EQ(tolp_options("blocksize", 1, true), 65535);
  EXPECT_EQ(tolp_options("blocksize", 65535, true), 1);
  EXPECT_EQ(option_error("tolp_compress_level", 23, true),
            "tolp_compress_level must be between 1 and 22");
  EXPECT_EQ(option_error("zstd_compress_level", 0, true),
            "zstd_compress_level must be between 1 and 22");
  EXPECT_EQ(option_error("gzip_compress_level", 10, true),
            "gzip_compress_level must be between 1 and 9");
  // An unknown name is refused on reading too, and the message lists the valid ones.
  EXPECT_EQ(option_error("threads", 1, false),
            "unknown option, valid options are blocksize, tolp_compress_level, "
            "zstd_compress_level, gzip_compress_level, quality_encoding");
  EXPECT_EQ(option_error("Blocksize", 1, true).substr(0, 14), "unknown option");
}

// The configuration copies the values when it is made: resetting the store to 65535 afterwards
// leaves its block size at 7.
TEST(Options, RunConfigFollowsTheStore) {
  tolp_options("blocksize", 7, true);
  const auto config = tolp_internal::config_from_options(true, 3);
  tolp_options("blocksize", 65535, true);
  EXPECT_EQ(config.blocksize, 7u);
  EXPECT_TRUE(config.serial_kernel);
  EXPECT_EQ(config.max_reads, 3u);
  EXPECT_FALSE(tolp_fifo_supported());
}

}  // namespace
