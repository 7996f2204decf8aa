/*
 * Runs serial_tolp_run over small generated FASTQ files and checks three results: the calls the
 * kernel receives, the reader positions returned as excess, and the bytes left on disk. The kernel
 * gets one read from each input plus a running index and returns path and read pairs, which the
 * engine writes. Failure tests then break a run through the kernel, the input or the interrupt
 * hook and expect the outputs to be gone. The closing tests check run_engine errors, the excess
 * helpers and JoinedBlock directly.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/run.h"
#include "engine/serial_engine.h"
#include "io/input_reader.h"
#include "support/temp_dir.h"
#include "support/run_outputs.h"

namespace {

using tolp::Read;
using tolp_test::TempDir;
using Pairs = std::vector<std::pair<std::string, Read>>;

// The default blocksize exceeds the read count of any input here, so such a run fits in one block;
// max_reads 0 sets no limit.
tolp::TolpRunConfig config(uint64_t blocksize = 65535, uint64_t max_reads = 0) {
  return tolp::TolpRunConfig(blocksize, 3, 3, 6, false, max_reads);
}

using tolp_test::read_all;

std::string write_input(const TempDir& dir, const std::string& name, size_t n) {
  const std::string path = dir.path(name);
  tolp_test::write_file(path, tolp_test::fastq_text(tolp_test::make_reads(n, 8, name + "_")));
  return path;
}

TEST(SerialEngine, PassThroughKeepsOrderAndIndexes) {
  TempDir dir;
  const auto in = write_input(dir, "in.fastq", 5);
  const auto out = dir.path("out.fastq");
  // Five reads split as 1+1+1+1+1, 2+2+1, 3+2 or one block, and the index must run on across
  // blocks. The runs share one output path, so a run that appended instead of starting the file
  // anew would fail the comparison.
  for (uint64_t blocksize : {1u, 2u, 3u, 65535u}) {
    std::vector<unsigned long long> seen;
    auto excess = tolp_internal::serial_tolp_run(
        {in},
        [&](std::vector<Read> batch, unsigned long long index) {
          seen.push_back(index);
          return Pairs{{out, std::move(batch[0])}};
        },
        config(blocksize));
    EXPECT_TRUE(excess.empty());
    EXPECT_EQ(seen, (std::vector<unsigned long long>{0, 1, 2, 3, 4})) << blocksize;
    EXPECT_EQ(tolp_test::read_file(out), tolp_test::read_file(in)) << blocksize;
  }
}

TEST(SerialEngine, UnequalInputsStopAtTheShortestAndReportTheLonger) {
  TempDir dir;
  // excess lists zero-based input positions, not surplus counts: lengths {12, 10, 10} give 10
  // calls and {0}.
  struct Case {
    std::vector<size_t> lengths;
    uint64_t blocksize;
    size_t calls;
    std::vector<uint64_t> excess;
  } cases[] = {
      {{10, 12}, 65535, 10, {1}},
      {{12, 10, 10}, 65535, 10, {0}},
      {{10, 12}, 3, 10, {1}},
      {{0, 4}, 65535, 0, {1}},
      {{4, 4}, 3, 4, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> inputs;
    for (size_t i = 0; i < c.lengths.size(); ++i)
      inputs.push_back(write_input(dir, "in" + std::to_string(i) + ".fastq", c.lengths[i]));
    size_t calls = 0;
    const auto out = dir.path("out.fastq");
    // A file left by the previous case would hide that the {0, 4} case, with no kernel calls, must
    // not create one.
    std::remove(out.c_str());
    auto excess = tolp_internal::serial_tolp_run(
        inputs,
        [&](std::vector<Read> batch, unsigned long long) {
          ++calls;
          EXPECT_EQ(batch.size(), c.lengths.size());
          return Pairs{{out, std::move(batch[0])}};
        },
        config(c.blocksize));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(excess, c.excess);
    EXPECT_EQ(tolp_test::file_exists(out), c.calls > 0);
  }
}

TEST(SerialEngine, MaxReadsStopsEarly) {
  TempDir dir;
  const auto in = write_input(dir, "in.fastq", 10);
  std::vector<unsigned long long> seen;
  // The limit of 3 falls inside the second block of two, then inside a single large block.
  for (uint64_t blocksize : {2u, 65535u}) {
    seen.clear();
    tolp_internal::serial_tolp_run(
        {in},
        [&](std::vector<Read>, unsigned long long index) {
          seen.push_back(index);
          return Pairs{};
        },
        config(blocksize, 3));
    EXPECT_EQ(seen, (std::vector<unsigned long long>{0, 1, 2}));
  }
}

TEST(SerialEngine, RoutingRules) {
  TempDir dir;
  const auto in = write_input(dir, "in.fastq", 3);
  const auto a = dir.path("a.fastq"), b = dir.path("b.fastq"), never = dir.path("never.fastq");
  tolp_internal::serial_tolp_run(
      {in},
      [&](std::vector<Read> batch, unsigned long long) {
        // Copied, not moved, because the read is used again. Naming b twice in one call writes the
        // read twice, so 3 calls leave 6 records there, with the two copies of a read side by
        // side.
        return Pairs{{"", batch[0]}, {a, batch[0]}, {b, batch[0]}, {b, batch[0]}};
      },
      config(2));
  EXPECT_EQ(read_all(a).size(), 3u);
  EXPECT_EQ(read_all(b).size(), 6u);
  EXPECT_EQ(read_all(b)[0], read_all(b)[1]);
  EXPECT_FALSE(tolp_test::file_exists(never));
}

TEST(SerialEngine, FailuresRemoveOutputsAndKeepTheMessage) {
  TempDir dir;
  const auto in = write_input(dir, "in.fastq", 10);
  const auto out = dir.path("out.fastq");
  try {
    tolp_internal::serial_tolp_run(
        {in},
        [&](std::vector<Read> batch, unsigned long long index) {
          // With two reads to a block, index 3 is in the second block, so the output has already
          // been routed three reads when the kernel throws.
          if (index == 3) throw std::runtime_error("kernel failed at 3");
          return Pairs{{out, std::move(batch[0])}};
        },
        config(2));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "kernel failed at 3");
  }
  EXPECT_FALSE(tolp_test::file_exists(out));

  // A malformed record in a later block also removes what was written.
  tolp_test::write_file(dir.path("bad.fastq"),
                        tolp_test::fastq_text(tolp_test::make_reads(4)) + "oops\nA\n+\nI\n");
  try {
    tolp_internal::serial_tolp_run(
        {dir.path("bad.fastq")},
        [&](std::vector<Read> batch, unsigned long long) {
          return Pairs{{out, std::move(batch[0])}};
        },
        config(2));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Invalid FASTQ read name: oops (" + dir.path("bad.fastq") + ", line 17)");
  }
  EXPECT_FALSE(tolp_test::file_exists(out));
}

TEST(SerialEngine, CleanupLeavesNonRegularOutputs) {
  TempDir dir;
  const auto in = write_input(dir, "in.fastq", 4);
  EXPECT_THROW(tolp_internal::serial_tolp_run(
                   {in},
                   [&](std::vector<Read> batch, unsigned long long index) {
                     if (index == 2) throw std::runtime_error("boom");
                     // Cleanup may unlink regular files only: run as root, a plain remove would
                     // delete the device node for the whole system.
                     return Pairs{{"/dev/null", std::move(batch[0])}};
                   },
                   config(1)),
               std::runtime_error);
  EXPECT_TRUE(tolp_test::file_exists("/dev/null"));
}

TEST(SerialEngine, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
  TempDir dir;
  const auto in = write_input(dir, "in.fastq", 4);
  const std::string before = tolp_test::read_file(in);
  // Same file, different string, so comparing path text would miss it. The refusal has to come
  // before the output is opened, since truncating it would destroy the input.
  const std::string spelled_differently = dir.path("./in.fastq");
  try {
    tolp_internal::serial_tolp_run(
        {in},
        [&](std::vector<Read> batch, unsigned long long) {
          return Pairs{{spelled_differently, std::move(batch[0])}};
        },
        config());
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "output path is also an input: " + spelled_differently);
  }
  EXPECT_EQ(tolp_test::read_file(in), before);
}

TEST(SerialEngine, InterruptRemovesOutputsAndReturns) {
  TempDir dir;
  const auto in = write_input(dir, "in.fastq", 10);
  const auto out = dir.path("out.fastq");
  int polls = 0;
  auto cfg = config(2);
  // Answers false on polls 1 and 2 and true on poll 3. The lambda captures nothing, so its counter
  // arrives through interrupt_data and must outlive the run.
  cfg.interrupt_check = [](void* data) { return ++*static_cast<int*>(data) > 2; };
  cfg.interrupt_data = &polls;
  tolp_internal::serial_tolp_run(
      {in}, [&](std::vector<Read> batch, unsigned long long) {
        return Pairs{{out, std::move(batch[0])}};
      },
      cfg);
  // The run returns normally instead of throwing, and does not poll again after the first true.
  EXPECT_EQ(polls, 3);
  EXPECT_FALSE(tolp_test::file_exists(out));
}

TEST(SerialEngine, ErrorsBeforeAnythingIsWritten) {
  TempDir dir;
  try {
    tolp_internal::run_engine({}, tolp::Kernel(), 1, config());
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "tolp_run requires at least one input file");
  }
  const auto missing = dir.path("missing.fastq");
  try {
    // The default-made kernel is never reached, because opening the input fails first.
    tolp_internal::run_engine({missing}, tolp::Kernel(), 4, config());
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "plain open failed: " + missing + ": No such file or directory");
  }
}

TEST(SerialEngine, ExcessReadersAndNotice) {
  EXPECT_TRUE(tolp_internal::serial_excess_readers({}).empty());
  // The shortest length is 3, so positions 0 and 3, with 5 and 4 reads, have excess.
  EXPECT_EQ(tolp_internal::serial_excess_readers({5, 3, 3, 4}), (std::vector<uint64_t>{0, 3}));
  EXPECT_EQ(tolp_internal::excess_reads_notice("tolp_run", {1, 2}, {"a.fastq", "b.fastq", "c.gz"}),
            "tolp_run detected excess reads from inputs: 1, 2 (paths: b.fastq, c.gz)");
  EXPECT_EQ(tolp_internal::excess_reads_notice("tolp_run_r", {0}, {"x y.fastq", "b.fastq"}),
            "tolp_run_r detected excess reads from inputs: 0 (paths: x y.fastq)");
}

TEST(JoinedBlock, RefusesDuplicateAndOutOfRangeSlots) {
  tolp_internal::JoinedBlock joined;
  joined.reset(2);
  joined.insert(std::make_shared<tolp_internal::Block>(), 0);
  EXPECT_THROW(joined.insert(std::make_shared<tolp_internal::Block>(), 2), std::out_of_range);
  try {
    // Slot 0 was filled above; a second block must be refused, not replace the first.
    joined.insert(std::make_shared<tolp_internal::Block>(), 0);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Internal error: duplicate Block for this reader/index");
  }
  // Slot 1 is still empty, and the refused inserts must not count towards completion.
  EXPECT_FALSE(joined.complete());
}

}  // namespace
