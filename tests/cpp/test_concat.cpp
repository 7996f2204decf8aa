/*
 * Runs tolp_concat over small read files and checks that the output holds the inputs' reads in
 * input order, that its bytes do not depend on the thread count, and what remains after a failure.
 * A typical test writes its inputs, clears or snapshots the output, runs with one thread and then
 * with several, and compares reads, block sizes or raw bytes. Names ending in .mem are keys in the
 * global mem_store, not files in the temporary directory. Several tests share the key
 * concat-out.mem, so they clear it when they are done.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "container/mem_store.h"
#include "core/sequence.h"
#include "engine/concat.h"
#include "ops/concat.h"
#include "support/container_bytes.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_test::TempDir;

tolp::TolpRunConfig config(uint64_t blocksize) {
  return tolp::TolpRunConfig(blocksize, 3, 3, 6, false, 0);
}

std::vector<Read> joined(const std::vector<std::vector<Read>>& parts) {
  std::vector<Read> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A .mem output is a store key, so it gets a fixed name that does not depend on the temporary
// directory.
std::string output_path(const TempDir& dir, const std::string& ending) {
  return ending == ".mem" ? "concat-out.mem" : dir.path("out" + ending);
}

const char* const kOutputEndings[] = {".fastq", ".fastq.gz", ".fastq.zst", ".tolp", ".mem"};

// The whole message must match, including the path in it. Another exception type is not caught
// here and fails the test by escaping. The block size of 4 lets a failure come after full blocks.
void expect_failure(const std::vector<std::string>& inputs, const std::string& output,
                    int threads, const std::string& message) {
  try {
    tolp_concat(inputs, output, threads, config(4));
    ADD_FAILURE() << "no exception for " << message;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), message) << threads << " threads";
  }
}

TEST(Concat, EveryInputFormatIntoEveryOutputFormat) {
  TempDir dir;
  const std::vector<std::string> inputs = {dir.path("a.fastq"), dir.path("b.fastq.gz"),
                                           dir.path("c.fastq.zst"), dir.path("d.tolp"),
                                           "concat-in.mem"};
  std::vector<std::vector<Read>> parts;
  for (size_t i = 0; i < inputs.size(); ++i) {
    // The inputs hold 3, 4, 5, 6 and 7 reads, 25 in all, and the prefix tells from which input a
    // read came.
    parts.push_back(tolp_test::make_reads(3 + i, 5 + i, "in" + std::to_string(i) + "_"));
    tolp_test::write_reads(inputs[i], parts.back());
  }
  const std::vector<Read> expected = joined(parts);
  for (const char* ending : kOutputEndings) {
    const std::string out = output_path(dir, ending);
    for (uint64_t blocksize : {4u, 65535u}) {
      SCOPED_TRACE(std::string(ending) + " blocksize " + std::to_string(blocksize));
      tolp_test::Snapshot reference;
      // INT_MAX: a count far above the processors is capped, not allocated.
      for (int threads : {1, 2, 4, INT_MAX}) {
        tolp_test::clear_outputs({out});
        tolp_concat(inputs, out, threads, config(blocksize));
        EXPECT_EQ(tolp_test::read_all(out), expected) << threads << " threads";
        if (tolp::ends_with(out, ".tolp") || tolp::ends_with(out, ".mem")) {
          const auto sizes = tolp_test::block_sizes(out);
          // Blocks are filled by count, whatever input the reads come from: 25 reads make six
          // blocks of 4 and one of 1, and the first block already takes three reads from the first
          // input and one from the second.
          const std::vector<size_t> full = {4, 4, 4, 4, 4, 4, 1};
          EXPECT_EQ(sizes, blocksize == 4 ? full : std::vector<size_t>{25});
        }
        const auto bytes = tolp_test::snapshot({out});
        if (threads == 1)
          reference = bytes;
        else
          EXPECT_TRUE(bytes == reference) << threads << " threads wrote other bytes";
      }
    }
    tolp_test::clear_outputs({out});
  }
  // One of the inputs is a .mem key, which would otherwise stay in the store after the test.
  tolp_test::clear_outputs(inputs);
}

TEST(Concat, ManySmallBlocksStayInInputOrder) {
  // Tiny blocks from several short inputs give the reader's successive
  // activations every chance to overtake each other on their way out.
  TempDir dir;
  std::vector<std::string> inputs;
  std::vector<std::vector<Read>> parts;
  for (int i = 0; i < 40; ++i) {
    inputs.push_back(dir.path("in" + std::to_string(i) + ".fastq"));
    // The sizes cycle through 1 to 5, so the 40 inputs hold 8 * 15 = 120 reads, which at blocksize
    // 1 is 120 blocks to keep in order.
    parts.push_back(tolp_test::make_reads(1 + i % 5, 4, "i" + std::to_string(i) + "_"));
    tolp_test::write_reads(inputs.back(), parts.back());
  }
  const std::string expected = tolp_test::fastq_text(joined(parts));
  for (const std::string out : {dir.path("out.fastq"), dir.path("out.tolp")}) {
    // Whether blocks overtake each other depends on scheduling, so one good run proves little and
    // the run is repeated.
    for (int round = 0; round < 20; ++round) {
      tolp_test::clear_outputs({out});
      tolp_concat(inputs, out, 8, config(1));
      ASSERT_EQ(tolp_test::fastq_text(tolp_test::read_all(out)), expected) << out << " " << round;
    }
  }
}

TEST(Concat, BlocksRunAcrossInputBoundaries) {
  TempDir dir;
  const auto a = dir.path("a.fastq"), b = dir.path("b.tolp");
  tolp_test::write_reads(a, tolp_test::make_reads(3, 8, "a"));
  tolp_test::write_reads(b, tolp_test::make_reads(6, 8, "b"));
  for (const std::string out : {dir.path("out.tolp"), std::string("concat-cross.mem")}) {
    for (int threads : {1, 4}) {
      tolp_test::clear_outputs({out});
      tolp_concat({a, b}, out, threads, config(4));
      EXPECT_EQ(tolp_test::block_sizes(out), (std::vector<size_t>{4, 4, 1})) << out << threads;
      const auto reads = tolp_test::read_all(out);
      ASSERT_EQ(reads.size(), 9u);
      // These two reads lie on either side of the input boundary but in the same output block,
      // which holds a0, a1, a2 and b0.
      EXPECT_EQ(reads[2].name, "a2");
      EXPECT_EQ(reads[3].name, "b0");
    }
    tolp_test::clear_outputs({out});
  }
}

TEST(Concat, AMissingInputLeavesAnExistingOutputUntouched) {
  TempDir dir;
  const auto a = dir.path("a.fastq"), missing = dir.path("missing.fastq");
  tolp_test::write_reads(a, tolp_test::make_reads(5));
  for (const char* ending : kOutputEndings) {
    const std::string out = output_path(dir, ending);
    tolp_test::write_reads(out, tolp_test::make_reads(2, 8, "old"));
    const auto before = tolp_test::snapshot({out});
    for (int threads : {1, 2, 4}) {
      // The readable input comes first, so the missing one must be found before the output is
      // opened for writing; otherwise the old reads would already be lost. The snapshot is taken
      // once because no run may change the output.
      expect_failure({a, missing}, out, threads, "plain open failed: " + missing + ": No such file or directory");
      EXPECT_TRUE(tolp_test::snapshot({out}) == before) << ending << " " << threads;
    }
    tolp_test::clear_outputs({out});
  }
}

// Inputs longer than the serial engine's pieces and than a block, with an
// empty one between: compressed cuts (per block, a block ending with its
// input) are those of the parallel engine, and container blocks are cut by
// count across inputs.
TEST(Concat, LongInputsGiveTheSameBytesSeriallyAndInParallel) {
  TempDir dir;
  const std::vector<std::string> inputs = {dir.path("a.fastq"), dir.path("empty.fastq"),
                                           dir.path("b.fastq")};
  const std::vector<std::vector<Read>> parts = {tolp_test::make_reads(2500, 12, "a"), {},
                                                tolp_test::make_reads(1100, 9, "b")};
  for (size_t i = 0; i < inputs.size(); ++i) tolp_test::write_reads(inputs[i], parts[i]);
  for (const char* ending : {".fastq.gz", ".fastq.zst", ".tolp"}) {
    const std::string out = output_path(dir, ending);
    SCOPED_TRACE(ending);
    tolp_concat(inputs, out, 1, config(2000));
    // The parallel run below writes to the same path, so the serial bytes are copied out now.
    const std::string serial = tolp_test::snapshot({out}).at(out);
    EXPECT_EQ(tolp_test::read_all(out), joined(parts));
    // The container block runs on from a into b: 2500 + 0 + 1100 = 3600 reads make 2000 and 1600.
    // The compressed text formats are cut at the end of an input instead, into 2000, 500 and 1100.
    if (tolp::ends_with(out, ".tolp"))
      EXPECT_EQ(tolp_test::block_sizes(out), (std::vector<size_t>{2000, 1600}));
    tolp_concat(inputs, out, 4, config(2000));
    EXPECT_TRUE(tolp_test::snapshot({out}).at(out) == serial);
    tolp_test::clear_outputs({out});
  }
}

TEST(Concat, AllEmptyInputs) {
  TempDir dir;
  const auto a = dir.path("a.fastq"), b = dir.path("b.tolp");
  tolp_test::write_reads(a, {});
  tolp_test::write_reads(b, {});
  for (const char* ending : kOutputEndings) {
    const std::string out = output_path(dir, ending);
    // Cleared once per format, so the run with 4 threads also meets an output that already exists.
    tolp_test::clear_outputs({out});
    for (int threads : {1, 4}) {
      tolp_concat({a, b}, out, threads, config(4));
      if (tolp::ends_with(out, ".mem")) {
        // The key must exist even though it holds no blocks; that is checked before the key is
        // looked up.
        ASSERT_EQ(tolp_internal::mem_store.count(out), 1u);
        EXPECT_TRUE(tolp_internal::mem_store.at(out).empty());
      } else if (tolp::ends_with(out, ".tolp")) {
        // Without reads there is no block to carry a last mark, so the container is its file
        // header alone.
        EXPECT_EQ(tolp_test::read_file(out), tolp_test::file_header_bytes());
      } else {
        EXPECT_TRUE(tolp_test::file_exists(out)) << ending;
        // The reads are checked, not the file size, since a compressed format may store bytes even
        // for no reads.
        EXPECT_TRUE(tolp_test::read_all(out).empty()) << ending;
      }
    }
    tolp_test::clear_outputs({out});
  }
}

TEST(Concat, AReadFailureRemovesTheOutputAndRestoresAKey) {
  TempDir dir;
  const auto a = dir.path("a.fastq"), bad = dir.path("bad.fastq");
  tolp_test::write_reads(a, tolp_test::make_reads(9));
  tolp_test::write_file(bad, tolp_test::fastq_text(tolp_test::make_reads(6)) + "oops\nA\n+\nI\n");
  for (const char* ending : kOutputEndings) {
    const std::string out = output_path(dir, ending);
    const bool key = tolp::ends_with(out, ".mem");
    for (int threads : {1, 2, 4}) {
      tolp_test::clear_outputs({out});
      // Only a key gets old content, because the two kinds of output end differently: a key must
      // come back as it was before the run, while a file the run had begun must be gone.
      if (key) tolp_test::write_reads(out, tolp_test::make_reads(2, 8, "old"));
      const auto before = tolp_test::snapshot({out});
      expect_failure({a, bad}, out, threads, "Invalid FASTQ read name: oops (" + bad + ", line 25)");
      if (key)
        EXPECT_TRUE(tolp_test::snapshot({out}) == before) << threads;
      else
        EXPECT_FALSE(tolp_test::file_exists(out)) << ending << " " << threads;
    }
    tolp_test::clear_outputs({out});
  }
}

TEST(Concat, RefusedOutputs) {
  TempDir dir;
  const auto a = dir.path("a.fastq");
  tolp_test::write_reads(a, tolp_test::make_reads(5));
  const std::string before = tolp_test::read_file(a);
  const std::string key = "concat-same.mem";
  tolp_test::write_reads(key, tolp_test::make_reads(3));
  const auto key_before = tolp_test::snapshot({key});
  // The extra ./ makes this another spelling of the input's path, so comparing the two strings
  // would not show that they are the same file.
  const std::string same = dir.path("./a.fastq"), fifo = dir.path("out.fifo");
  for (int threads : {1, 4}) {
    expect_failure({a}, same, threads, "output path is also an input: " + same);
    EXPECT_EQ(tolp_test::read_file(a), before);
    expect_failure({a, key}, key, threads,
                   "a .mem key cannot be both an input and an output of one run: " + key);
    EXPECT_TRUE(tolp_test::snapshot({key}) == key_before);
    // Nothing was created at this path, so the refusal has to come from the name, and the run must
    // not leave a file there either.
    expect_failure({a}, fifo, threads, "FIFO outputs are unavailable on this platform");
    EXPECT_FALSE(tolp_test::file_exists(fifo));
  }
  tolp_test::clear_outputs({key});
}

TEST(Concat, ArgumentsAreCheckedFirst) {
  const std::string out = "concat-args.mem";
  // The two entry points check in different orders. With no inputs and an empty output,
  // run_tolp_concat complains about the output and tolp_concat about the inputs. In the last case
  // x.fastq was not written by this test, yet the error names the output, so the arguments are
  // checked before an input is opened.
  struct Case {
    std::vector<std::string> inputs;
    std::string output;
    bool through_routine;
    const char* message;
  } cases[] = {
      {{}, "", true, "output must be a non-empty string"},
      {{}, out, true, "tolp_concat requires at least one input file"},
      {{}, "", false, "tolp_concat requires at least one input file"},
      {{"x.fastq"}, "", false, "tolp_concat output path must be non-empty"},
  };
  for (const Case& c : cases) {
    for (int threads : {1, 4}) {
      try {
        if (c.through_routine)
          run_tolp_concat(c.inputs, c.output, threads);
        else
          tolp_concat(c.inputs, c.output, threads, config(4));
        ADD_FAILURE() << "no exception for " << c.message;
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
  // The refused runs must not have created the key, not even an empty one.
  EXPECT_EQ(tolp_internal::mem_store.count(out), 0u);
}

}  // namespace
