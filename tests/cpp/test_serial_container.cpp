/*
 * Runs the serial engine end to end and checks what it leaves behind in FASTQ files, container
 * files and the in-memory store. Inputs are written to a temporary directory, a kernel lambda
 * names the output path for the reads it returns, and helpers then decode the outputs into block
 * sizes or reads. The tests share the global `mem_store`, so keys written by one run serve as
 * inputs or as earlier content for later runs in the same test. Besides block cutting and
 * conversion, they pin down the state after failed, interrupted and refused runs.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/block_format.h"
#include "container/mem_store.h"
#include "container/container_writer.h"
#include "engine/serial_engine.h"
#include "io/input_reader.h"
#include "support/container_bytes.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace {

using tolp::Read;
using tolp_internal::mem_store;
using tolp_test::TempDir;
using Pairs = std::vector<std::pair<std::string, Read>>;

using tolp_test::error_of;

// Only the block size varies between tests; the other settings stay fixed so that outputs of
// different runs can be compared byte for byte.
tolp::TolpRunConfig config(uint64_t blocksize) { return tolp::TolpRunConfig(blocksize, 3, 3, 6, false, 0); }

// Sends input 0's read to `out`.
tolp::Kernel to(const std::string& out) {
  // `out` is captured by value, so the kernel stays valid after the caller's string is gone. Only
  // `batch[0]` is forwarded, so reads of further inputs are dropped.
  return [out](std::vector<Read> batch, unsigned long long) { return Pairs{{out, std::move(batch[0])}}; };
}

std::string write_fastq(const TempDir& dir, const std::string& name, const std::vector<Read>& reads) {
  const std::string path = dir.path(name);
  tolp_test::write_file(path, tolp_test::fastq_text(reads));
  return path;
}

// Decodes the container from the start: the header has to be consumed first because the blocks
// follow it. Peeking for end of file before each block lets a file with a header and no blocks
// give an empty list.
std::vector<size_t> file_block_sizes(const std::string& path) {
  std::istringstream in(tolp_test::read_file(path));
  tolp_internal::read_file_header(in, 1);
  std::vector<size_t> sizes;
  while (in.peek() != EOF) sizes.push_back(tolp_internal::read_block(in).read_count);
  return sizes;
}

std::vector<size_t> key_block_sizes(const std::string& key) {
  std::vector<size_t> sizes;
  // `at` throws on a missing key, so a key that was never written fails the test instead of
  // passing as an empty list.
  for (const auto& block : mem_store.at(key)) sizes.push_back(block.read_count);
  return sizes;
}

// Every read of an input path (file or key), as the engines read it.
std::vector<Read> read_all(const std::string& path) {
  // An empty block marks the end of input. The loop relies on `read_block` replacing the contents
  // of `block`; the last, empty insert adds nothing.
  auto readers = tolp_internal::open_readers({path});
  std::vector<Read> all, block;
  do {
    readers[0]->read_block(block, 1000);
    all.insert(all.end(), block.begin(), block.end());
  } while (!block.empty());
  return all;
}

// Takes every `step`-th read starting at `first`: with ten reads, `pick(ten, 1, 2)` gives reads 1,
// 3, 5, 7 and 9. `step` must not be 0, or the loop would never end.
std::vector<Read> pick(const std::vector<Read>& reads, size_t first, size_t step) {
  std::vector<Read> out;
  for (size_t i = first; i < reads.size(); i += step) out.push_back(reads[i]);
  return out;
}

// `mem_store` outlives a single test, so it is cleared on both sides to keep keys from leaking
// between tests. The temporary directory is a member and therefore new for each test.
class SerialContainer : public ::testing::Test {
 protected:
  void SetUp() override { mem_store.clear(); }
  void TearDown() override { mem_store.clear(); }
  TempDir dir;
};

TEST_F(SerialContainer, BlocksOfExactlyBlocksizeCutFromEachOutputsStream) {
  const auto reads = tolp_test::make_reads(5);
  const std::string in = write_fastq(dir, "in.fastq", reads);
  const std::string x = dir.path("x.tolp");
  tolp_internal::serial_tolp_run({in}, to(x), config(2));
  EXPECT_EQ(file_block_sizes(x), (std::vector<size_t>{2, 2, 1}));
  EXPECT_EQ(read_all(x), reads);

  // Alternating outputs: each receives 5 reads as blocks of 4 and 1,
  // although its reads arrive two per input block.
  const auto ten = tolp_test::make_reads(10);
  const std::string in10 = write_fastq(dir, "in10.fastq", ten);
  const std::string a = dir.path("a.tolp");
  tolp_internal::serial_tolp_run(
      {in10},
      [&](std::vector<Read> batch, unsigned long long index) {
        // Even read indexes go to the file and odd ones to the key, which is the split that `pick`
        // rebuilds below.
        return Pairs{{index % 2 == 0 ? a : std::string("b.mem"), std::move(batch[0])}};
      },
      config(4));
  EXPECT_EQ(file_block_sizes(a), (std::vector<size_t>{4, 1}));
  EXPECT_EQ(key_block_sizes("b.mem"), (std::vector<size_t>{4, 1}));
  EXPECT_EQ(read_all(a), pick(ten, 0, 2));
  EXPECT_EQ(read_all("b.mem"), pick(ten, 1, 2));
}

TEST_F(SerialContainer, ConvertsBetweenEveryContainerPathKind) {
  const auto reads = tolp_test::make_reads(70000, 6);
  const std::string fastq = write_fastq(dir, "in.fastq", reads);
  const std::string tolp = dir.path("in.tolp");
  tolp_internal::serial_tolp_run({fastq}, to(tolp), config(65535));
  // 70000 reads fill one block of 65535 and leave 4465 for the second.
  EXPECT_EQ(file_block_sizes(tolp), (std::vector<size_t>{65535, 4465}));
  tolp_internal::serial_tolp_run({tolp}, to("copy.mem"), config(1000));
  EXPECT_EQ(key_block_sizes("copy.mem").size(), 70u);
  const std::string back = dir.path("back.fastq");
  // 777 does not divide 70000, and FASTQ text has no block boundaries, so the result must equal
  // the source whatever block size was used.
  tolp_internal::serial_tolp_run({"copy.mem"}, to(back), config(777));
  EXPECT_EQ(tolp_test::read_file(back), tolp_test::read_file(fastq));
  // Blocks of the same size reproduce a container byte for byte.
  const std::string again = dir.path("again.tolp");
  // The input key holds blocks of 1000, so equal bytes show that the output depends on the reads
  // and the output block size, not on how the input was cut.
  tolp_internal::serial_tolp_run({"copy.mem"}, to(again), config(65535));
  EXPECT_EQ(tolp_test::read_file(again), tolp_test::read_file(tolp));
}

TEST_F(SerialContainer, PathsWithoutReadsAreNeverCreated) {
  const std::string in = write_fastq(dir, "in.fastq", tolp_test::make_reads(4));
  const std::string y = dir.path("y.tolp");
  tolp_internal::serial_tolp_run(
      {in},
      [&](std::vector<Read> batch, unsigned long long) {
        // Braced initializers are evaluated left to right, so the copy of `batch[0]` is made
        // before the move empties it.
        return Pairs{{"", batch[0]}, {dir.path("z.fastq"), std::move(batch[0])}};
      },
      config(2));
  EXPECT_FALSE(tolp_test::file_exists(y));
  EXPECT_TRUE(mem_store.empty());
  const std::string empty = write_fastq(dir, "empty.fastq", {});
  tolp_internal::serial_tolp_run({empty}, to("never.mem"), config(2));
  // `count` looks the key up without creating it, which `operator[]` on a map would do.
  EXPECT_EQ(mem_store.count("never.mem"), 0u);
}

TEST_F(SerialContainer, MissingMemInputFailsBeforeAnythingIsWritten) {
  const std::string out = dir.path("out.tolp");
  EXPECT_EQ(error_of([&] { tolp_internal::serial_tolp_run({"nope.mem"}, to(out), config(2)); }),
            "TolpfMemReader key not found: nope.mem");
  EXPECT_FALSE(tolp_test::file_exists(out));
}

// Failures in the kernel, in the encoder and at an interrupt all remove the
// container outputs: files are deleted, new keys erased, and keys that held
// blocks before the run get exactly those blocks back.
TEST_F(SerialContainer, FailedRunsRemoveOutputsAndRestoreEarlierKeys) {
  const auto reads = tolp_test::make_reads(9);
  const std::string in = write_fastq(dir, "in.fastq", reads);
  tolp_internal::serial_tolp_run({in}, to("kept.mem"), config(2));
  const std::string kept_before = tolp_test::container_bytes(mem_store.at("kept.mem"));
  const std::string file = dir.path("x.tolp");

  // Copies each read to three outputs that need different cleanup: a new file, a key that already
  // holds blocks, and a new key.
  auto routing = [&](std::vector<Read>& batch) {
    return Pairs{{file, batch[0]}, {"kept.mem", batch[0]}, {"new.mem", batch[0]}};
  };
  struct Case {
    const char* what;
    tolp::Kernel kernel;
    std::string message;
  } cases[] = {
      {"kernel throws", [&](std::vector<Read> batch, unsigned long long index) {
         // Reads 0 to 6 have been routed by then, enough for three full blocks of two per output,
         // so there is output to undo.
         if (index == 7) throw std::runtime_error("kernel failed at 7");
         return routing(batch);
       },
       "kernel failed at 7"},
      {"encoder refuses a read", [&](std::vector<Read> batch, unsigned long long index) {
         // Shortens the quality by one so that the kernel succeeds and the error arises later,
         // when the block is encoded.
         if (index == 5) batch[0].quality.pop_back();
         return routing(batch);
       },
       "read sequence and quality lengths differ"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(error_of([&] { tolp_internal::serial_tolp_run({in}, c.kernel, config(2)); }), c.message)
        << c.what;
    // The cases reuse the same paths, so each one also depends on the previous one having been
    // cleaned up.
    EXPECT_FALSE(tolp_test::file_exists(file)) << c.what;
    EXPECT_EQ(mem_store.count("new.mem"), 0u) << c.what;
    EXPECT_EQ(tolp_test::container_bytes(mem_store.at("kept.mem")), kept_before) << c.what;
  }

  int polls = 0;
  tolp::TolpRunConfig interrupted = config(2);
  // Asks to stop at the third poll. The counter is reached through `interrupt_data`, so it must
  // outlive the run.
  interrupted.interrupt_check = [](void* data) { return ++*static_cast<int*>(data) == 3; };
  interrupted.interrupt_data = &polls;
  tolp_internal::serial_tolp_run(
      {in}, [&](std::vector<Read> batch, unsigned long long) { return routing(batch); }, interrupted);
  // The interrupted run returns without throwing, and no further poll follows the one that
  // returned true.
  EXPECT_EQ(polls, 3);
  EXPECT_FALSE(tolp_test::file_exists(file));
  EXPECT_EQ(mem_store.count("new.mem"), 0u);
  EXPECT_EQ(tolp_test::container_bytes(mem_store.at("kept.mem")), kept_before);

  // A successful run appends after the earlier blocks.
  tolp_internal::serial_tolp_run({in}, to("kept.mem"), config(2));
  // The earlier run's last block of one read is not topped up; the new run starts its own block
  // after it.
  EXPECT_EQ(key_block_sizes("kept.mem"), (std::vector<size_t>{2, 2, 2, 2, 1, 2, 2, 2, 2, 1}));
}

TEST_F(SerialContainer, OutputsThatAreInputsAreRefusedUntouched) {
  const auto reads = tolp_test::make_reads(6);
  const std::string fastq = write_fastq(dir, "in.fastq", reads);
  const std::string tolp = dir.path("in.tolp");
  tolp_internal::serial_tolp_run({fastq}, to(tolp), config(4));
  const std::string tolp_bytes = tolp_test::read_file(tolp);
  const std::string side = dir.path("side.fastq");

  EXPECT_EQ(error_of([&] {
              tolp_internal::serial_tolp_run(
                  {tolp},
                  [&](std::vector<Read> batch, unsigned long long) {
                    // The `./` spells the input's path differently, so comparing the strings alone
                    // would not catch the clash. The error quotes the path as the kernel gave it.
                    return Pairs{{side, batch[0]}, {dir.path("./in.tolp"), std::move(batch[0])}};
                  },
                  config(4));
            }),
            "output path is also an input: " + dir.path("./in.tolp"));
  EXPECT_EQ(tolp_test::read_file(tolp), tolp_bytes);
  EXPECT_FALSE(tolp_test::file_exists(side));

  tolp_internal::serial_tolp_run({tolp}, to("loop.mem"), config(4));
  const std::string key_before = tolp_test::container_bytes(mem_store.at("loop.mem"));
  // The key is refused although it is the second input and `to` forwards only reads of the first.
  EXPECT_EQ(error_of([&] { tolp_internal::serial_tolp_run({fastq, "loop.mem"}, to("loop.mem"), config(4)); }),
            "a .mem key cannot be both an input and an output of one run: loop.mem");
  EXPECT_EQ(tolp_test::container_bytes(mem_store.at("loop.mem")), key_before);
}

}  // namespace
