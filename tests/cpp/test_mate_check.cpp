// Mates kept in step: the name rule, and runs over mates out of step that
// fail with a FormatError at the first bad record in input order, at one
// thread and at several, leaving no output behind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "ops/mate_check.h"
#include "ops/quality_filter.h"
#include "ops/summary.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp_internal::FormatError;
using tolp_internal::mate_names_agree;
using tolp_test::TempDir;

TEST(MateNames, AgreeApartFromMateSuffixAndComment) {
  struct Case {
    const char* first;
    const char* second;
    bool agree;
  };
  const Case cases[] = {
      {"r7/1", "r7/2", true},
      {"r7", "r7", true},
      {"r7/1", "r7", true},
      {"M1:5:FC:1:1101:10:20 1:N:0:ACGT", "M1:5:FC:1:1101:10:20 2:N:0:ACGT", true},
      {"r7/1 lane=1", "r7/2 lane=2", true},
      {"r7 only the comment differs", "r7 here", true},
      {"r7\t1:N:0", "r7 2:N:0", true},
      {"r7 /1", "r7", true},
      {"", "", true},
      {"", "/1", true},
      {"/1", "/2", true},
      {" comment only", "", true},
      {"r7", "r8", false},
      {"r7/1", "r8/2", false},
      {"r7/3", "r7/4", false},
      {"r71", "r72", false},
      {"r7/1x", "r7/2x", false},
      {"R7", "r7", false},
      {"r7", "r7x 1:N", false},
      {"", "r7", false},
      {"/1", "x/1", false},
      {"r7\t", "r70", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mate_names_agree(c.first, c.second), c.agree) << '"' << c.first << "\" vs \"" << c.second << '"';
    EXPECT_EQ(mate_names_agree(c.second, c.first), c.agree) << '"' << c.second << "\" vs \"" << c.first << '"';
  }
}

// Every string over `alphabet` of `length` bytes, appended to `strings`.
void add_strings(const std::string& alphabet, size_t length, std::vector<std::string>& strings) {
  std::vector<std::string> current{""};
  for (size_t i = 0; i < length; ++i) {
    std::vector<std::string> longer;
    for (const std::string& s : current)
      for (const char c : alphabet) longer.push_back(s + c);
    current = std::move(longer);
  }
  strings.insert(strings.end(), current.begin(), current.end());
}

// The comparison reads most of two names eight bytes at a time; it must
// give what comparing their mate keys gives wherever the names end, differ
// or hold a separator relative to those eight-byte words: after starts of
// every length around a word, every short tail of separators, slashes and
// mate numbers.
TEST(MateNames, AgreeExactlyWhenTheirMateKeysAreEqual) {
  std::vector<std::string> tails;
  for (size_t length = 0; length <= 3; ++length) add_strings("a/12 \t", length, tails);
  add_strings("a/1 \t", 4, tails);
  const std::string letters = "abcdefghijkl";
  for (const size_t length : {0u, 4u, 5u, 6u, 7u, 8u, 12u}) {
    const std::string start = letters.substr(0, length);
    // The same start, and one whose last letter differs.
    std::string other_start = start;
    if (!other_start.empty()) other_start.back() = 'z';
    for (const std::string& second_start : {start, other_start})
      for (const std::string& a : tails) {
        const std::string first = start + a;
        const std::string_view first_key = tolp_internal::mate_key(first);
        std::string second;
        for (const std::string& b : tails) {
          second.assign(second_start).append(b);
          const bool expected = first_key == tolp_internal::mate_key(second);
          if (mate_names_agree(first, second) != expected)
            FAIL() << '"' << first << "\" vs \"" << second << "\" should " << (expected ? "" : "not ")
                   << "agree";
        }
      }
  }
}

// Reads named <prefix><i><suffix>, i = 0..n-1.
std::vector<tolp::Read> named_reads(size_t n, const std::string& suffix) {
  std::vector<tolp::Read> reads = tolp_test::make_reads(n, 8);
  for (size_t i = 0; i < n; ++i) reads[i].name = "r" + std::to_string(i) + suffix;
  return reads;
}

// Sets the block size of runs for the scope, so that a few hundred reads
// make many blocks, which the parallel engine processes out of order.
class BlocksOf {
 public:
  explicit BlocksOf(int reads) : before_(tolp_options("blocksize", reads, true)) {}
  ~BlocksOf() { tolp_options("blocksize", before_, true); }

 private:
  int before_;
};

class MateRun : public ::testing::TestWithParam<int> {
 protected:
  int threads() const { return GetParam(); }

  // Writes R1 and R2 and returns their paths.
  std::vector<std::string> write_mates(const std::vector<tolp::Read>& r1,
                                       const std::vector<tolp::Read>& r2) {
    const std::vector<std::string> input{dir_.path("R1.fastq"), dir_.path("R2.fastq")};
    tolp_test::write_reads(input[0], r1);
    tolp_test::write_reads(input[1], r2);
    return input;
  }
  std::vector<std::string> outputs() const {
    return {dir_.path("out_R1.fastq.gz"), dir_.path("out_R2.fastq")};
  }
  // Keeps every read, so that the outputs are the inputs.
  void filter(const std::vector<std::string>& input, bool check_pairs = true) {
    tolp_internal::quality_filter(input, outputs(), 0, 1000, 0, threads(), check_pairs);
  }
  // The message of the FormatError `run` throws, after checking that it
  // names `path` and that the run left nothing but its inputs.
  template <typename Run>
  std::string format_error(Run&& run, const std::string& path) {
    try {
      run();
    } catch (const FormatError& e) {
      EXPECT_EQ(e.path(), path);
      EXPECT_EQ(dir_.files(), (std::vector<std::string>{"R1.fastq", "R2.fastq"}));
      return e.what();
    }
    return "<no format error>";
  }

  TempDir dir_;
};

TEST_P(MateRun, MatesInStepPassAndAreWrittenUnchanged) {
  const BlocksOf blocks(16);
  const std::vector<tolp::Read> r1 = named_reads(100, "/1 1:N:0:ACGT");
  const std::vector<tolp::Read> r2 = named_reads(100, "/2\t2:N:0:ACGT");
  filter(write_mates(r1, r2));
  EXPECT_EQ(tolp_test::read_all(outputs()[0]), r1);
  EXPECT_EQ(tolp_test::read_all(outputs()[1]), r2);
}

TEST_P(MateRun, ShiftedMateFailsAtItsFirstRecord) {
  std::vector<tolp::Read> r2 = named_reads(11, "/2");
  r2.erase(r2.begin() + 2);  // r2/2 is missing: record 3 holds r3/2
  const std::vector<std::string> input = write_mates(named_reads(10, "/1"), r2);
  EXPECT_EQ(format_error([&] { filter(input); }, input[1]),
            "mates out of step at record 3: \"r2/1\" in " + input[0] + " and \"r3/2\" in " +
                input[1] + " (names must agree apart from /1, /2 and the comment)");
}

// Several records out of step, in blocks (and parts of one block) that the
// parallel engine processes out of order: the run names the first.
TEST_P(MateRun, FirstRecordOutOfStepInInputOrderIsNamed) {
  struct Case {
    int blocksize;
    size_t reads;
    std::set<size_t> renamed;  // 0-based records whose R2 name is wrong
  };
  const Case cases[] = {
      {16, 400, {150, 90, 391, 300}},           // in different blocks
      {65535, 6000, {5800, 2100, 4500, 2101}},  // in different parts of one block
  };
  for (const Case& c : cases) {
    const BlocksOf blocks(c.blocksize);
    std::vector<tolp::Read> r2 = named_reads(c.reads, "/2");
    for (size_t record : c.renamed) r2[record].name = "x" + std::to_string(record) + "/2";
    const std::vector<std::string> input = write_mates(named_reads(c.reads, "/1"), r2);
    const size_t first = *c.renamed.begin();
    const std::string expected = "mates out of step at record " + std::to_string(first + 1) +
                                 ": \"r" + std::to_string(first) + "/1\" in " + input[0] +
                                 " and \"x" + std::to_string(first) + "/2\" in " + input[1] +
                                 " (names must agree apart from /1, /2 and the comment)";
    for (int run = 0; run < 5; ++run)
      EXPECT_EQ(format_error([&] { filter(input); }, input[1]), expected)
          << "blocksize " << c.blocksize << ", run " << run;
  }
}

TEST_P(MateRun, UnequalCountsFailNamingTheInputThatEnded) {
  struct Case {
    int blocksize;
    size_t r1_reads;
    size_t r2_reads;
  };
  const Case cases[] = {
      {16, 10, 7},     // within one block
      {16, 7, 10},     // R1 ends first
      {4, 9, 8},       // R2 ends where a block ends
      {4, 40, 3},      // R1 goes on for many blocks
      {4, 0, 5},       // R1 is empty
  };
  for (const Case& c : cases) {
    const BlocksOf blocks(c.blocksize);
    const std::vector<std::string> input =
        write_mates(named_reads(c.r1_reads, "/1"), named_reads(c.r2_reads, "/2"));
    const bool r1_ended = c.r1_reads < c.r2_reads;
    const std::string& ended = input[r1_ended ? 0 : 1];
    const std::string& goes_on = input[r1_ended ? 1 : 0];
    EXPECT_EQ(format_error([&] { filter(input); }, ended),
              "mates out of step at record " + std::to_string(std::min(c.r1_reads, c.r2_reads) + 1) +
                  ": " + ended + " has ended but " + goes_on +
                  " goes on (mates must hold the same number of records)")
        << c.r1_reads << " and " << c.r2_reads << " reads";
  }
}

TEST_P(MateRun, OnlyTheRecordsARunProcessesAreCounted) {
  const BlocksOf blocks(4);
  const std::vector<std::string> input =
      write_mates(named_reads(10, "/1"), named_reads(7, "/2"));
  const tolp_internal::SummaryResult result =
      run_tolp_summary(input, true, 10, 0.1, 5, threads(), true);
  EXPECT_EQ(result.ends.at(1).basic_stats.total_sequences, 5);
  EXPECT_THROW(run_tolp_summary(input, true, 10, 0.1, 8, threads(), true), FormatError);
}

TEST_P(MateRun, WithoutTheCheckMatesArePairedByPosition) {
  std::vector<tolp::Read> r2 = named_reads(11, "/2");
  r2.erase(r2.begin() + 2);
  const std::vector<std::string> input = write_mates(named_reads(12, "/1"), r2);
  filter(input, false);
  EXPECT_EQ(tolp_test::read_all(outputs()[0]), named_reads(10, "/1"));
  EXPECT_EQ(tolp_test::read_all(outputs()[1]), r2);
}

INSTANTIATE_TEST_SUITE_P(Threads, MateRun, ::testing::Values(1, 4));

}  // namespace
