// Interleaved input: a path named twice in a row is read once and its
// records dealt in turn to the two slots, whatever sizes the slots ask
// for, in whichever order and from whichever thread; an odd number of
// records, or mates whose names disagree, fail naming the file.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "ops/concat.h"
#include "io/dealt_reader.h"
#include "ops/quality_filter.h"
#include "ops/routing.h"
#include "support/error_of.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::FormatError;
using tolp_internal::InputReader;
using tolp_test::TempDir;

// Records r0/1, r0/2, r1/1, r1/2, ...: `pairs` pairs, mates in turn.
std::vector<Read> interleaved_reads(size_t pairs) {
  std::vector<Read> reads = tolp_test::make_reads(2 * pairs, 6);
  for (size_t i = 0; i < reads.size(); ++i)
    reads[i].name = "r" + std::to_string(i / 2) + "/" + std::to_string(i % 2 + 1);
  return reads;
}

// The records of `reads` at positions `mate`, `mate` + 2, ...
std::vector<Read> mates(const std::vector<Read>& reads, size_t mate) {
  std::vector<Read> kept;
  for (size_t i = mate; i < reads.size(); i += 2) kept.push_back(reads[i]);
  return kept;
}

// Appends the view's next block of up to `n` records to `got`; false when
// it was short (the view has ended).
bool take_block(InputReader& view, size_t n, std::vector<Read>& got) {
  std::vector<Read> block;
  view->read_block(block, n);
  got.insert(got.end(), block.begin(), block.end());
  return block.size() == n;
}

TEST(DealtReader, EachViewGetsEveryOtherRecordAtAnyBlockSizeAndPace) {
  TempDir dir;
  const std::vector<Read> reads = interleaved_reads(20);
  const std::string path = dir.path("pairs.fastq");
  tolp_test::write_reads(path, reads);
  struct Case {
    size_t block;
    bool first_view_ahead;  // the first view reads to its end before the second starts
  };
  // 1 and 2 divide the 20 pairs, 3 and 7 do not; 64 is more than all.
  const Case cases[] = {{1, false}, {2, false}, {3, false}, {7, false}, {64, false},
                        {1, true},  {2, true},  {3, true},  {7, true}};
  for (const Case& c : cases) {
    std::vector<InputReader> views = tolp_internal::deal_records(InputReader(path), path, 2);
    ASSERT_EQ(views.size(), 2u);
    std::vector<Read> got[2];
    if (c.first_view_ahead) {
      while (take_block(views[0], c.block, got[0])) {
      }
      while (take_block(views[1], c.block, got[1])) {
      }
    } else {
      bool more = true;
      while (more) {
        more = take_block(views[0], c.block, got[0]);
        more = take_block(views[1], c.block, got[1]) && more;
      }
    }
    const std::string label = "block " + std::to_string(c.block) + (c.first_view_ahead ? ", ahead" : "");
    EXPECT_EQ(got[0], mates(reads, 0)) << label;
    EXPECT_EQ(got[1], mates(reads, 1)) << label;
    EXPECT_EQ(views[0]->records_delivered(), 20u) << label;
  }
}

TEST(DealtReader, ViewsReadFromTwoThreadsGetTheirOwnRecords) {
  TempDir dir;
  const std::vector<Read> reads = interleaved_reads(5000);
  const std::string path = dir.path("pairs.fastq");
  tolp_test::write_reads(path, reads);
  for (int round = 0; round < 5; ++round) {
    std::vector<InputReader> views = tolp_internal::deal_records(InputReader(path), path, 2);
    std::vector<Read> got[2];
    // Different block sizes, so that the views run ahead of each other.
    std::thread second([&] {
      while (take_block(views[1], 13, got[1])) {
      }
    });
    while (take_block(views[0], 7, got[0])) {
    }
    second.join();
    EXPECT_EQ(got[0], mates(reads, 0));
    EXPECT_EQ(got[1], mates(reads, 1));
  }
}

TEST(DealtReader, OddRecordCountFailsInBothViewsAfterTheirPairs) {
  TempDir dir;
  std::vector<Read> reads = interleaved_reads(3);
  reads.pop_back();  // 5 records: r2/1 has no mate
  const std::string path = dir.path("odd.fastq");
  tolp_test::write_reads(path, reads);
  const std::string message =
      path + ": 5 records, an odd number for an interleaved input (R1, R2, R1, ...): "
             "the last record, 5, has no mate";
  std::vector<InputReader> views = tolp_internal::deal_records(InputReader(path), path, 2);
  for (size_t view = 0; view < 2; ++view) {
    std::vector<Read> block;
    try {
      views[view]->read_block(block, 10);
      ADD_FAILURE() << "view " << view << " did not fail";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.what(), message);
      EXPECT_EQ(e.path(), path);
    }
    // The pairs before the last record are handed out, its lone record is not.
    EXPECT_EQ(block, (std::vector<Read>{reads[view], reads[2 + view]})) << "view " << view;
  }
}

// Sets the block size of runs for the scope.
class BlocksOf {
 public:
  explicit BlocksOf(int reads) : before_(tolp_options("blocksize", reads, true)) {}
  ~BlocksOf() { tolp_options("blocksize", before_, true); }

 private:
  int before_;
};

class InterleavedRun : public ::testing::TestWithParam<int> {
 protected:
  int threads() const { return GetParam(); }
  std::string write_input(const std::vector<Read>& reads) {
    const std::string path = dir_.path("in.fastq");
    tolp_test::write_reads(path, reads);
    return path;
  }
  TempDir dir_;
};

TEST_P(InterleavedRun, ConvertSplitsAndReinterleavesAtEveryBlockSize) {
  const std::vector<Read> reads = interleaved_reads(101);
  const std::string input = write_input(reads);
  const std::string r1 = dir_.path("R1.fastq"), r2 = dir_.path("R2.fastq.gz");
  const std::string both = dir_.path("both.tolp");
  for (const int blocksize : {1, 2, 3, 7, 65535}) {
    const BlocksOf blocks(blocksize);
    run_tolp_convert({input, input}, {r1, r2}, threads());
    EXPECT_EQ(tolp_test::read_all(r1), mates(reads, 0)) << "blocksize " << blocksize;
    EXPECT_EQ(tolp_test::read_all(r2), mates(reads, 1)) << "blocksize " << blocksize;
    // A path named twice as an output gets both mates back in turn.
    run_tolp_convert({input, input}, {both, both}, threads());
    EXPECT_EQ(tolp_test::read_all(both), reads) << "blocksize " << blocksize;
  }
}

TEST_P(InterleavedRun, WritesWhatTheSerialRunWrites) {
  const std::vector<Read> reads = interleaved_reads(3000);
  const std::string input = write_input(reads);
  const std::vector<std::string> outputs{dir_.path("kept_R1.fastq.zst"), dir_.path("kept_R2.tolp")};
  const BlocksOf blocks(64);
  tolp_internal::quality_filter({input, input}, outputs, 0, 1000, 0, 1, true);
  const tolp_test::Snapshot serial = tolp_test::snapshot(outputs);
  tolp_test::clear_outputs(outputs);
  tolp_internal::quality_filter({input, input}, outputs, 0, 1000, 0, threads(), true);
  EXPECT_EQ(tolp_test::snapshot(outputs), serial);
  EXPECT_EQ(tolp_test::read_all(outputs[1]), mates(reads, 1));
}

TEST_P(InterleavedRun, FaultsNameTheFileAndLeaveNoOutput) {
  struct Case {
    const char* name;
    size_t pairs;
    size_t renamed;  // 0-based record renamed, or SIZE_MAX
    bool drop_last;
    bool check_pairs;
    const char* expected;  // after "<path>" or "...interleaved <path>"
  };
  const Case cases[] = {
      {"odd count", 40, SIZE_MAX, true, true,
       ": 79 records, an odd number for an interleaved input (R1, R2, R1, ...): the last record, "
       "79, has no mate"},
      {"odd count, mates unchecked", 40, SIZE_MAX, true, false,
       ": 79 records, an odd number for an interleaved input (R1, R2, R1, ...): the last record, "
       "79, has no mate"},
      {"one record", 1, SIZE_MAX, true, true,
       ": 1 record, an odd number for an interleaved input (R1, R2, R1, ...): the last record, "
       "1, has no mate"},
      {"names of a pair disagree", 40, 53, false, true,
       " (records 53 and 54): \"r26/1\" and \"x/2\" (names must agree apart from /1, /2 and the "
       "comment)"},
  };
  const BlocksOf blocks(8);
  for (const Case& c : cases) {
    std::vector<Read> reads = interleaved_reads(c.pairs);
    if (c.drop_last) reads.pop_back();
    if (c.renamed != SIZE_MAX) reads[c.renamed].name = "x/2";
    const std::string input = write_input(reads);
    const std::vector<std::string> outputs{dir_.path("o1.fastq"), dir_.path("o2.fastq")};
    const std::string prefix = c.renamed == SIZE_MAX ? input : "mates out of step at pair 27 of interleaved " + input;
    try {
      tolp_internal::quality_filter({input, input}, outputs, 0, 1000, 0, threads(), c.check_pairs);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.what(), prefix + c.expected) << c.name;
      EXPECT_EQ(e.path(), input) << c.name;
    }
    EXPECT_EQ(dir_.files(), std::vector<std::string>{"in.fastq"}) << c.name;
  }
}

TEST_P(InterleavedRun, ConcatenationStillReadsAFileNamedTwiceTwice) {
  const std::vector<Read> reads = interleaved_reads(5);
  const std::string input = write_input(reads);
  const std::string out = dir_.path("twice.fastq");
  run_tolp_concat({input, input}, out, threads());
  std::vector<Read> twice = reads;
  twice.insert(twice.end(), reads.begin(), reads.end());
  EXPECT_EQ(tolp_test::read_all(out), twice);
}

INSTANTIATE_TEST_SUITE_P(Threads, InterleavedRun, ::testing::Values(1, 4));

}  // namespace
