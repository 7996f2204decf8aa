/*
 * Runs small read files through the engine and checks that thread count and block size change how
 * fast a run goes but not what it writes. Inputs are written to a temporary directory or to `.mem`
 * keys, a kernel turns each batch (one read per input) into pairs of output path and read, and the
 * outputs are then read back as bytes, reads or block sizes. Kernels may run on several threads at
 * once, so what they count is kept in atomics. The `.mem` keys live in one store shared by the
 * whole process, which is why tests clear them by hand. The later tests drive the graph directly,
 * with the process stage on the calling thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <stdexcept>
#include <thread>

#include <tbb/global_control.h>

#include "container/mem_store.h"
#include "core/sequence.h"
#include "engine/block_kernel.h"
#include "engine/run.h"
#include "engine/run_graph.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_test::TempDir;
using Pairs = std::vector<std::pair<std::string, Read>>;

// The fixed numbers are the same for all runs here, so two runs differ only in block size, read
// limit and kernel mode. A `max_reads` of 0 sets no limit: tests that leave it out expect the
// reads up to the end of the shortest input.
tolp::TolpRunConfig config(uint64_t blocksize, uint64_t max_reads = 0, bool serial_kernel = false) {
  return tolp::TolpRunConfig(blocksize, 3, 3, 6, serial_kernel, max_reads);
}

void sleep_us(long us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

// The outputs every kernel below may write: one of each format.
struct Outputs {
  // The tag goes into the key because the directory does not separate keys: two tests with the
  // same tag would share one entry of the store.
  explicit Outputs(const TempDir& dir, const std::string& tag)
      : fastq(dir.path("a.fastq")),
        gz(dir.path("b.fastq.gz")),
        zst(dir.path("c.fastq.zst")),
        tolp(dir.path("d.tolp")),
        mem("parallel-" + tag + ".mem") {}
  std::vector<std::string> all() const { return {fastq, gz, zst, tolp, mem}; }
  std::string fastq, gz, zst, tolp, mem;
};

struct KernelCase {
  const char* name;
  // Builds the kernel once the paths are known, since the table below exists before any test has
  // made its directory.
  std::function<tolp::Kernel(const Outputs&)> make;
};

// These kernels decide by batch and index alone. One that kept state between calls could write
// different bytes when blocks are processed in another order, and the comparison between thread
// counts would mean nothing.
const KernelCase kernel_cases[] = {
    {"pass-through",
     [](const Outputs& out) -> tolp::Kernel {
       const std::vector<std::string> paths = {out.fastq, out.tolp};
       return [paths](std::vector<Read> batch, unsigned long long) {
         return tolp::zip(paths, std::move(batch));
       };
     }},
    {"drop every other",
     [](const Outputs& out) -> tolp::Kernel {
       return [out](std::vector<Read> batch, unsigned long long index) {
         // With a block size of 1 this leaves every second block without any output, and the
         // blocks after it must still be written in their place.
         if (index % 2) return Pairs{};
         // With one input `batch[0]` and `batch.back()` are the same read; with two they come from
         // different inputs.
         return Pairs{{out.gz, batch[0]}, {out.mem, batch.back()}};
       };
     }},
    {"fan out to every format",
     [](const Outputs& out) -> tolp::Kernel {
       return [out](std::vector<Read> batch, unsigned long long index) {
         // Over three consecutive indexes all five outputs get reads, but none of them gets one at
         // each index. Index 4, for example, gives 4 % 3 = 1 and writes to the `.tolp` and `.gz`
         // files but not to the key.
         switch (index % 3) {
           case 0:
             return Pairs{{out.fastq, batch[0]}, {out.zst, batch[0]}, {out.mem, batch[0]}};
           case 1:
             return Pairs{{out.tolp, batch[0]}, {out.gz, batch.back()}, {"", batch[0]}};
           default: {
             Pairs pairs;
             for (Read& read : batch) pairs.emplace_back(out.mem, std::move(read));
             // The loop has moved the reads out of `batch`, so the copy comes from the first pair.
             // There is one, because a batch holds a read from each input.
             pairs.emplace_back(out.tolp, pairs.front().second);
             return pairs;
           }
         }
       };
     }},
    {"earlier reads take longer",
     [](const Outputs& out) -> tolp::Kernel {
       return [out](std::vector<Read> batch, unsigned long long index) {
         // Index 0 sleeps 40 * 25 = 1000 microseconds and index 39 only 25, then index 40 starts
         // again at 1000. Later blocks therefore tend to finish first, and the output is right
         // only if the writer restores the order. The remainder is at most 39, so the unsigned
         // subtraction cannot wrap.
         sleep_us(static_cast<long>(40 - index % 40) * 25);
         return Pairs{{out.mem, batch[0]}, {out.fastq, batch.back()}, {out.zst, batch[0]}};
       };
     }},
};

struct InputCase {
  const char* name;
  std::vector<std::pair<const char*, size_t>> files;  // name, read count
};

// Where an input is empty it stands first in its list; the same-bytes test relies on that. Names
// ending in `.mem` are used as keys, the others as files in the test's directory.
const InputCase input_cases[] = {
    {"one input", {{"in0.fastq", 31}}},
    {"two of unequal length", {{"in0.fastq", 31}, {"parallel-in1.mem", 20}}},
    {"one empty", {{"in0.fastq", 0}}},
    {"empty and non-empty", {{"in0.tolp", 0}, {"in1.fastq", 5}}},
};

struct RunResult {
  tolp_test::Snapshot outputs;
  // Positions, in the input list, of inputs that have reads left when the shortest one ends.
  std::vector<uint64_t> excess;
};

// Clearing before the run keeps older content out of the snapshot, and the snapshot must be taken
// before the second clearing, which leaves nothing for the next run to find.
RunResult run(const std::vector<std::string>& inputs, const tolp::Kernel& kernel, int threads,
              const tolp::TolpRunConfig& cfg, const std::vector<std::string>& outputs) {
  tolp_test::clear_outputs(outputs);
  RunResult result;
  result.excess = tolp_internal::run_engine(inputs, kernel, threads, cfg);
  result.outputs = tolp_test::snapshot(outputs);
  tolp_test::clear_outputs(outputs);
  return result;
}

TEST(ParallelEngine, EveryThreadCountWritesTheSameBytes) {
  TempDir dir;
  const Outputs out(dir, "same-bytes");
  for (const InputCase& inputs_case : input_cases) {
    std::vector<std::string> inputs;
    for (const auto& file : inputs_case.files) {
      const std::string path =
          tolp::ends_with(file.first, ".mem") ? file.first : dir.path(file.first);
      // `inputs.size()` is read before the push, so the first input is made with 6 and the second
      // with 7. Together with the path this makes the two inputs differ, and a swap of inputs
      // shows in the bytes.
      tolp_test::write_reads(path, tolp_test::make_reads(file.second, 6 + inputs.size(), path));
      inputs.push_back(path);
    }
    for (const KernelCase& kernel_case : kernel_cases) {
      const tolp::Kernel kernel = kernel_case.make(out);
      // For 31 reads these give 31 blocks of one, ten full blocks and a last one of a single read,
      // and one block that holds everything.
      for (uint64_t blocksize : {1u, 3u, 65535u}) {
        SCOPED_TRACE(std::string(inputs_case.name) + " / " + kernel_case.name +
                     " / blocksize " + std::to_string(blocksize));
        const RunResult reference = run(inputs, kernel, 1, config(blocksize), out.all());
        // The first input stands for all of them here: a run stops at its shortest input, and the
        // table lists an empty input first. An empty file added in second place would make this
        // wrong.
        const bool any_read = inputs_case.files.front().second > 0;
        // Every kernel in the table writes something at index 0, so one read is enough to create
        // an output, while a run without reads must not create any.
        EXPECT_EQ(std::count_if(reference.outputs.begin(), reference.outputs.end(),
                                [](const auto& entry) { return entry.second != "<absent>"; }) > 0,
                  any_read);
        for (int threads : {2, 8}) {
          const RunResult parallel = run(inputs, kernel, threads, config(blocksize), out.all());
          EXPECT_EQ(parallel.excess, reference.excess) << threads << " threads";
          // Comparing inside EXPECT_TRUE keeps the file contents out of the failure message, which
          // EXPECT_EQ would print in full.
          for (const auto& entry : reference.outputs)
            EXPECT_TRUE(parallel.outputs.at(entry.first) == entry.second)
                << entry.first << " differs with " << threads << " threads";
        }
      }
    }
    // The directory goes away with the test, but an input held under a `.mem` key would stay in
    // the store.
    tolp_test::clear_outputs(inputs);
  }
}

TEST(ParallelEngine, UnequalInputsStopAtTheShortest) {
  TempDir dir;
  const auto a = dir.path("a.fastq"), b = dir.path("b.fastq"), out = dir.path("out.fastq");
  tolp_test::write_reads(a, tolp_test::make_reads(10, 8, "a"));
  tolp_test::write_reads(b, tolp_test::make_reads(12, 8, "b"));
  for (uint64_t blocksize : {3u, 5u, 65535u}) {
    std::atomic<int> calls{0};
    // The longer input comes first, so the expected excess is position 0 and `batch[1]` is the
    // read from `a`.
    const auto excess = tolp_internal::run_engine(
        {b, a},
        [&](std::vector<Read> batch, unsigned long long) {
          ++calls;
          return Pairs{{out, std::move(batch[1])}};
        },
        4, config(blocksize));
    EXPECT_EQ(calls.load(), 10) << blocksize;
    EXPECT_EQ(excess, std::vector<uint64_t>{0}) << blocksize;
    EXPECT_EQ(tolp_test::read_all(out), tolp_test::make_reads(10, 8, "a"));
  }
}

TEST(ParallelEngine, MaxReadsBelowOneBlockCallsTheKernelThatOften) {
  TempDir dir;
  const auto a = dir.path("a.fastq"), b = dir.path("b.fastq"), out = dir.path("out.fastq");
  tolp_test::write_reads(a, tolp_test::make_reads(100));
  tolp_test::write_reads(b, tolp_test::make_reads(120));
  // At 3 reads a block the limit of 7 falls inside the third block, which holds indexes 6 to 8;
  // only index 6 of it may reach the kernel.
  for (uint64_t blocksize : {3u, 65535u}) {
    std::atomic<int> calls{0};
    std::atomic<unsigned long long> highest{0};
    const auto excess = tolp_internal::run_engine(
        {a, b},
        [&](std::vector<Read> batch, unsigned long long index) {
          ++calls;
          unsigned long long seen = highest.load();
          // A failed exchange loads the current value into `seen`, so the loop ends as soon as
          // another thread has stored an index at least as high. The weak form may also fail for
          // no reason, which costs one more turn.
          while (index > seen && !highest.compare_exchange_weak(seen, index)) {
          }
          return Pairs{{out, std::move(batch[0])}};
        },
        4, config(blocksize, 7));
    EXPECT_EQ(calls.load(), 7) << blocksize;
    EXPECT_EQ(highest.load(), 6u) << blocksize;
    EXPECT_EQ(tolp_test::read_all(out), std::vector<Read>(tolp_test::make_reads(7)));
    // Only whole blocks are read: with one block both inputs are read to
    // their ends, so the longer one is reported.
    EXPECT_EQ(excess, blocksize == 65535u ? std::vector<uint64_t>{1} : std::vector<uint64_t>{});
  }
}

TEST(ParallelEngine, BlockOutputsAreCutIntoFullBlocks) {
  TempDir dir;
  const auto in = dir.path("in.fastq"), out = dir.path("out.tolp");
  const std::string key = "parallel-blocks.mem";
  // 12 reads fill three blocks of 4 exactly and must not leave an empty fourth; 13 leave a last
  // block of one.
  for (size_t n : {12u, 13u}) {
    tolp_test::write_reads(in, tolp_test::make_reads(n));
    tolp_internal::run_engine(
        {in},
        [&](std::vector<Read> batch, unsigned long long) {
          return Pairs{{out, batch[0]}, {key, batch[0]}};
        },
        4, config(4));
    const std::vector<size_t> expected =
        n == 12 ? std::vector<size_t>{4, 4, 4} : std::vector<size_t>{4, 4, 4, 1};
    EXPECT_EQ(tolp_test::block_sizes(out), expected);
    EXPECT_EQ(tolp_test::block_sizes(key), expected);
    EXPECT_EQ(tolp_test::read_all(key), tolp_test::make_reads(n));
    tolp_test::clear_outputs({key});
  }
}

// Blocks that give a container output all their reads and blocks that give
// it one alternate, so one container block gathers reads of both kinds.
TEST(ParallelEngine, ContainerBlocksGatherFromDenseAndSparseBlocks) {
  TempDir dir;
  const auto in = dir.path("in.fastq"), out = dir.path("out.tolp"), other = dir.path("o.fastq");
  const std::vector<Read> reads = tolp_test::make_reads(45);
  tolp_test::write_reads(in, reads);
  std::vector<Read> expected;
  // Of the 45 reads, input blocks 0, 2 and 4 keep all 8 and blocks 1, 3 and 5 keep their first, 27
  // in all, so the output blocks hold 8, 8, 8 and 3. The second of them gathers read 8 and reads
  // 16 to 22.
  for (size_t i = 0; i < reads.size(); ++i)
    if ((i / 8) % 2 == 0 || i % 8 == 0) expected.push_back(reads[i]);
  // The condition must stay the same as in the loop that fills `expected`. Reads not kept go to
  // the other file, so no index is without output.
  const tolp::Kernel kernel = [&](std::vector<Read> batch, unsigned long long index) {
    const bool kept = (index / 8) % 2 == 0 || index % 8 == 0;
    return Pairs{{kept ? out : other, batch[0]}};
  };
  std::string reference;
  // 1 must come first, since that turn sets the bytes the later ones are compared with.
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    tolp_internal::run_engine({in}, kernel, threads, config(8));
    EXPECT_EQ(tolp_test::read_all(out), expected);
    const std::vector<size_t> sizes = tolp_test::block_sizes(out);
    // The last block is left out because it holds the remainder.
    EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end() - 1, [](size_t n) { return n == 8; }));
    const std::string bytes = tolp_test::snapshot({out}).at(out);
    if (threads == 1) reference = bytes;
    EXPECT_TRUE(bytes == reference);
    tolp_test::clear_outputs({out, other});
  }
}

TEST(ParallelEngine, AKernelFailureRemovesEveryOutputAndKeepsItsMessage) {
  TempDir dir;
  const auto in = dir.path("in.fastq");
  tolp_test::write_reads(in, tolp_test::make_reads(40));
  const Outputs out(dir, "failure");
  // A key that held blocks before the run gets exactly those back.
  tolp_test::write_reads(out.mem, tolp_test::make_reads(5, 8, "old"));
  // Taken once, before both turns, so the second turn also shows that the first one put the key
  // back.
  const std::string old_key = tolp_test::snapshot({out.mem}).at(out.mem);
  for (int threads : {2, 8}) {
    tolp_test::write_file(out.fastq, "an older file of that name\n");
    try {
      tolp_internal::run_engine(
          {in},
          [&](std::vector<Read> batch, unsigned long long index) {
            // With blocks of 3, index 20 is the last read of block 6, so blocks 0 to 5 may already
            // have passed to the outputs when the exception is thrown.
            if (index == 20) throw std::runtime_error("kernel failed at 20");
            Pairs pairs;
            for (const std::string& path : out.all()) pairs.emplace_back(path, batch[0]);
            return pairs;
          },
          threads, config(3));
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "kernel failed at 20");
    }
    // The older file stays as it was; nothing else is left behind.
    EXPECT_EQ(tolp_test::read_file(out.fastq), "an older file of that name\n");
    for (const std::string& path : {out.gz, out.zst, out.tolp})
      EXPECT_FALSE(tolp_test::file_exists(path)) << path << " with " << threads << " threads";
    // Counting the files also catches a leftover under a name that is none of the outputs, such as
    // a temporary file.
    EXPECT_EQ(dir.files().size(), 2u) << threads;  // the input and the older file
    EXPECT_EQ(tolp_test::snapshot({out.mem}).at(out.mem), old_key);
  }
  tolp_test::clear_outputs({out.mem});
}

TEST(ParallelEngine, AnInputFailureRemovesOutputs) {
  TempDir dir;
  const auto bad = dir.path("bad.fastq"), out = dir.path("out.fastq");
  tolp_test::write_file(bad, tolp_test::fastq_text(tolp_test::make_reads(9)) + "oops\nA\n+\nI\n");
  try {
    tolp_internal::run_engine(
        {bad},
        [&](std::vector<Read> batch, unsigned long long) {
          return Pairs{{out, std::move(batch[0])}, {"parallel-input-failure.mem", Read()}};
        },
        4, config(2));
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid FASTQ read name: oops (" + bad + ", line 37)");
  }
  EXPECT_FALSE(tolp_test::file_exists(out));
  // Looks in the store itself, so a key left behind without any blocks would be found too.
  EXPECT_EQ(tolp_internal::mem_store.count("parallel-input-failure.mem"), 0u);
}

struct PollLog {
  std::thread::id caller;
  std::atomic<int> polls{0};
  // Polls made on a thread other than `caller`. The tests expect 0, since the check is meant to
  // run on the calling thread.
  std::atomic<int> foreign_polls{0};
  // A plain int will do, as it is set before the run starts and only read during it.
  int stop_after = 3;
};

bool stop_after_polls(void* data) {
  auto* log = static_cast<PollLog*>(data);
  if (std::this_thread::get_id() != log->caller) ++log->foreign_polls;
  // Returns true, which asks for the stop, once more than `stop_after` polls were made: with 3,
  // the first three return false and the fourth and all later ones true.
  return ++log->polls > log->stop_after;
}

TEST(ParallelEngine, AnInterruptDuringALongRunRemovesOutputsAndOnlyPollsTheCaller) {
  TempDir dir;
  const auto in = dir.path("in.fastq");
  const size_t n = 4000;
  tolp_test::write_reads(in, tolp_test::make_reads(n));
  const Outputs out(dir, "interrupt");
  PollLog log;
  log.caller = std::this_thread::get_id();
  auto cfg = config(10);
  cfg.interrupt_check = stop_after_polls;
  cfg.interrupt_data = &log;
  std::atomic<size_t> calls{0};
  // An interrupted run returns normally instead of throwing, so the checks below are what shows
  // that it stopped early.
  tolp_internal::run_engine(
      {in},
      [&](std::vector<Read> batch, unsigned long long) {
        ++calls;
        // 4000 calls of a millisecond take about a second even with four at once, which leaves
        // time for the fourth poll to come before the input ends.
        sleep_us(1000);
        Pairs pairs;
        for (const std::string& path : out.all()) pairs.emplace_back(path, batch[0]);
        return pairs;
      },
      4, cfg);
  EXPECT_GT(log.polls.load(), log.stop_after);
  EXPECT_EQ(log.foreign_polls.load(), 0);
  EXPECT_LT(calls.load(), n) << "the run was not stopped";
  for (const std::string& path : out.all())
    EXPECT_EQ(tolp_test::snapshot({path}).at(path), "<absent>") << path;
}

// Kernel calls in progress, and the most seen at once.
struct Concurrency {
  std::atomic<int> now{0};
  std::atomic<int> most{0};
  void enter() {
    // The peak is compared with the value this increment returned. Reading `now` again could miss
    // it, if another call had left in between.
    const int inside = ++now;
    int seen = most.load();
    while (inside > seen && !most.compare_exchange_weak(seen, inside)) {
    }
  }
  void leave() { --now; }
};

TEST(ParallelEngine, KernelConcurrencyFollowsSerialKernelTheCapAndTheTokens) {
  TempDir dir;
  const auto in = dir.path("in.fastq"), out = dir.path("out.fastq");
  tolp_test::write_reads(in, tolp_test::make_reads(24));
  const std::string expected = tolp_test::fastq_text(tolp_test::make_reads(24));
  // With an interrupt check the calling thread polls while another thread
  // waits for the graph in its place: the cap must still hold.
  PollLog never;
  never.caller = std::this_thread::get_id();
  // Far more polls than a run of 24 reads makes, so the check is polled but does not ask for a
  // stop.
  never.stop_after = 1 << 30;
  struct Case {
    bool serial_kernel;
    int threads;
    bool polled;
    // An upper limit: 1 for a serial kernel, 2 where the thread count is the smaller bound, and 3
    // where eight threads are held back by the settings in `config`.
    int at_most;
  } cases[] = {{true, 8, false, 1}, {false, 2, false, 2}, {false, 2, true, 2},
               {false, 8, false, 3}, {false, 8, true, 3}};
  for (const Case& c : cases) {
    Concurrency concurrency;
    // One read per block gives 24 blocks, so there is enough separate work for calls to overlap.
    auto cfg = config(1, 0, c.serial_kernel);
    if (c.polled) {
      cfg.interrupt_check = stop_after_polls;
      cfg.interrupt_data = &never;
    }
    tolp_internal::run_engine(
        {in},
        [&](std::vector<Read> batch, unsigned long long) {
          concurrency.enter();
          // Keeps each call open long enough for others to enter; with calls that return at once
          // the check for more than one could fail by chance.
          sleep_us(3000);
          concurrency.leave();
          return Pairs{{out, std::move(batch[0])}};
        },
        c.threads, cfg);
    EXPECT_LE(concurrency.most.load(), c.at_most)
        << c.serial_kernel << " " << c.threads << " " << c.polled;
    EXPECT_EQ(tolp_test::read_file(out), expected);
    if (!c.serial_kernel)
      EXPECT_GT(concurrency.most.load(), 1) << "the kernel never ran concurrently";
  }
}

TEST(ThreadCount, IsCappedAtTheProcessorsAndKeepsTheEngineChoice) {
  // `hardware_concurrency` may return 0 when the number is not known. The lower bound of 2 turns 0
  // and 1 into 2, so that a request for 2 stays 2 on any machine.
  const int processors = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  const struct {
    int requested, used;
  } cases[] = {{-3, -3}, {0, 0}, {1, 1}, {2, 2}, {processors, processors},
               {processors + 1, processors}, {INT_MAX, processors}};
  for (const auto& c : cases)
    EXPECT_EQ(tolp_internal::capped_thread_count(c.requested), c.used) << c.requested;
}

TEST(ParallelEngine, AThreadCountAboveTheProcessorsRunsWithTheCap) {
  TempDir dir;
  const Outputs out(dir, "capped");
  const auto in = dir.path("in.fastq");
  tolp_test::write_reads(in, tolp_test::make_reads(40));
  // Position 2 is the kernel that fans out to every format; reordering the table changes what this
  // test covers.
  const tolp::Kernel kernel = kernel_cases[2].make(out);
  const RunResult reference = run({in}, kernel, 1, config(3), out.all());
  std::atomic<size_t> widest{0};
  const tolp::Kernel observed = [&](std::vector<Read> batch, unsigned long long index) {
    // Read inside the kernel because a `global_control` limit holds only as long as its object
    // lives, so after the run the value would say nothing about it.
    const size_t now =
        tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    size_t seen = widest.load();
    while (now > seen && !widest.compare_exchange_weak(seen, now)) {
    }
    return kernel(std::move(batch), index);
  };
  const RunResult capped = run({in}, observed, INT_MAX, config(3), out.all());
  EXPECT_TRUE(capped.outputs == reference.outputs);
  EXPECT_EQ(widest.load(), static_cast<size_t>(tolp_internal::capped_thread_count(INT_MAX)));
}

TEST(ParallelEngine, GuardsRefuseBeforeTouchingAnything) {
  TempDir dir;
  const auto in = dir.path("in.fastq");
  tolp_test::write_reads(in, tolp_test::make_reads(6));
  const std::string before = tolp_test::read_file(in);
  const std::string key = "parallel-guard.mem";
  tolp_test::write_reads(key, tolp_test::make_reads(4));
  const std::string key_before = tolp_test::snapshot({key}).at(key);
  // `created` is an ordinary output that each batch names first. If a run began writing before it
  // was refused, this file would be left behind.
  const std::string missing = dir.path("missing.fastq"), created = dir.path("created.fastq");
  struct Case {
    std::vector<std::string> inputs;
    std::string output;
    std::string message;
  } cases[] = {
      {{in}, dir.path("./in.fastq"), "output path is also an input: " + dir.path("./in.fastq")},
      {{in, key}, key, "a .mem key cannot be both an input and an output of one run: " + key},
      {{in}, dir.path("out.fifo"), "FIFO outputs are unavailable on this platform"},
      {{in, missing}, created, "plain open failed: " + missing + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      // The engine is not told the outputs beforehand; it learns them from the pairs the kernel
      // returns. The first three cases can therefore be refused only after a kernel call, the last
      // one when the inputs are opened.
      tolp_internal::run_engine(
          c.inputs,
          [&](std::vector<Read> batch, unsigned long long) {
            return Pairs{{created, batch[0]}, {c.output, batch[0]}};
          },
          4, config(2));
      FAIL() << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(tolp_test::read_file(in), before);
    EXPECT_EQ(tolp_test::snapshot({key}).at(key), key_before);
    EXPECT_FALSE(tolp_test::file_exists(created)) << c.message;
  }
  tolp_test::clear_outputs({key});
}

TEST(ParallelEngine, CleanupLeavesNonRegularOutputs) {
  TempDir dir;
  const auto in = dir.path("in.fastq");
  tolp_test::write_reads(in, tolp_test::make_reads(8));
  EXPECT_THROW(tolp_internal::run_engine(
                   {in},
                   [&](std::vector<Read> batch, unsigned long long index) {
                     // Blocks of one read let up to five reads go to the device before the failure
                     // sets off the cleanup, which must not delete it: with enough rights the
                     // removal would succeed.
                     if (index == 5) throw std::runtime_error("boom");
                     return Pairs{{"/dev/null", std::move(batch[0])}};
                   },
                   4, config(1)),
               std::runtime_error);
  EXPECT_TRUE(tolp_test::file_exists("/dev/null"));
}

// The on-caller process stage that the R-function engine uses.
class CallerStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = dir.path("in.fastq");
    // 11 reads in blocks of 2 make six blocks, numbered 0 to 5, the last with a single read.
    tolp_test::write_reads(in, tolp_test::make_reads(11));
    out = dir.path("out.tolp");
    kernel = [this](std::vector<Read> batch, unsigned long long) {
      return Pairs{{out, std::move(batch[0])}};
    };
    // Built from `kernel`, so it has to come after the assignment above.
    block_kernel = tolp_internal::adapt_kernel(kernel);
  }

  TempDir dir;
  std::string in, out;
  tolp::Kernel kernel;
  tolp_internal::BlockKernel block_kernel;
};

TEST_F(CallerStageTest, BlocksArriveInOrderOnTheCallingThread) {
  tolp_internal::run_engine({in}, kernel, 1, config(2));
  // The bytes of a single-threaded run serve as reference. The file is then removed, so what is
  // read at the end can only come from the graph.
  const std::string serial = tolp_test::read_file(out);
  std::remove(out.c_str());

  tolp_internal::TolpRunGraph graph({in}, config(2), tolp_internal::mem_store);
  // `order`, `hooks` and `elsewhere` need no lock as long as the stage stays on the calling
  // thread, which the test checks as well.
  std::vector<uint64_t> order;
  int hooks = 0;
  bool elsewhere = false;
  const auto caller = std::this_thread::get_id();
  const auto excess = graph.run_on_caller(
      [&](const tolp_internal::JoinedBlock& joined, uint64_t first_index) {
        elsewhere |= std::this_thread::get_id() != caller;
        const uint64_t number = joined.blocks[0]->block_index;
        order.push_back(number);
        // Each block before the last is full, so block 5 starts at read 10.
        EXPECT_EQ(first_index, number * 2);
        sleep_us(2000);  // the readers get ahead meanwhile
        return tolp_internal::process_joined_block(joined, number, config(2), block_kernel);
      },
      [&] { ++hooks; });
  EXPECT_TRUE(excess.empty());
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(order, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));
  // At least one call per block; the hook may run more often, so the exact number is left open.
  EXPECT_GE(hooks, 6);
  EXPECT_EQ(tolp_test::read_file(out), serial);
}

TEST_F(CallerStageTest, AFailingStageOrHookRemovesOutputs) {
  for (int failing_hook = 0; failing_hook < 2; ++failing_hook) {
    // A new graph for each turn, as the one before ended in an exception.
    tolp_internal::TolpRunGraph graph({in}, config(2), tolp_internal::mem_store);
    int calls = 0;
    try {
      graph.run_on_caller(
          [&](const tolp_internal::JoinedBlock& joined, uint64_t) {
            if (!failing_hook && joined.blocks[0]->block_index == 3)
              throw std::runtime_error("stage failed");
            return tolp_internal::process_joined_block(joined, joined.blocks[0]->block_index,
                                                       config(2), block_kernel);
          },
          [&] {
            // The count moves only in the turn that tests the hook, and the fourth call throws, by
            // which time output may have begun.
            if (failing_hook && ++calls == 4) throw std::runtime_error("hook failed");
          });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), failing_hook ? "hook failed" : "stage failed");
    }
    EXPECT_FALSE(tolp_test::file_exists(out));
  }
}

TEST_F(CallerStageTest, ANullResultIsAnInternalError) {
  tolp_internal::TolpRunGraph graph({in}, config(2), tolp_internal::mem_store);
  try {
    graph.run_on_caller([](const tolp_internal::JoinedBlock&, uint64_t) { return nullptr; });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Internal error: null processed block");
  }
}

TEST_F(CallerStageTest, AnInterruptStopsTheLoopAndRemovesOutputs) {
  PollLog log;
  log.caller = std::this_thread::get_id();
  log.stop_after = 2;
  auto cfg = config(2);
  cfg.interrupt_check = stop_after_polls;
  cfg.interrupt_data = &log;
  tolp_internal::TolpRunGraph graph({in}, cfg, tolp_internal::mem_store);
  std::vector<uint64_t> order;
  graph.run_on_caller([&](const tolp_internal::JoinedBlock& joined, uint64_t) {
    order.push_back(joined.blocks[0]->block_index);
    // Uses the plain settings, with the same block size but no interrupt check, so the polls
    // counted in `log` come from the graph and not from this call.
    return tolp_internal::process_joined_block(joined, order.back(), config(2), block_kernel);
  });
  // The leader may poll too while this thread helps the graph, so the
  // stop comes after two blocks at most.
  EXPECT_LE(order.size(), 2u);
  // The blocks seen before the stop must be the first ones, without a gap.
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(log.foreign_polls.load(), 0);
  EXPECT_FALSE(tolp_test::file_exists(out));
}

}  // namespace
