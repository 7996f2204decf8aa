// The block size a run reads in: settled from the first reads of its
// inputs (engine/run_inputs.h), the same for every block, and giving the
// same outputs as a run that was given that size.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "container/mem_store.h"
#include "core/options.h"
#include "engine/run.h"
#include "engine/in_flight.h"
#include "engine/run_inputs.h"
#include "io/input_reader.h"
#include "ops/routing.h"
#include "support/random_bases.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::InputOrder;
using tolp_test::TempDir;

tolp::TolpRunConfig config(uint64_t blocksize, uint64_t max_reads = 0) {
  return tolp::TolpRunConfig(blocksize, 3, 3, 6, false, max_reads);
}

// Reads named <prefix>0, <prefix>1, ... with sequences of these lengths.
std::vector<Read> reads_of_lengths(const std::vector<size_t>& lengths, const std::string& prefix) {
  uint32_t state = 7;
  std::vector<Read> reads;
  for (size_t i = 0; i < lengths.size(); ++i)
    reads.emplace_back(prefix + std::to_string(i), tolp_test::random_bases(lengths[i], state),
                       std::string(lengths[i], 'I'));
  return reads;
}

std::vector<size_t> repeated(size_t n, size_t length) { return std::vector<size_t>(n, length); }

// What a reader gives, `piece` reads a call, up to its end or its failure.
struct Drained {
  std::vector<Read> reads;
  std::string failure;
};

Drained drain(tolp_internal::IReader& reader, size_t piece) {
  Drained drained;
  std::vector<Read> block;
  try {
    do {
      reader.read_block(block, piece);
      drained.reads.insert(drained.reads.end(), block.begin(), block.end());
    } while (block.size() == piece);
  } catch (const std::exception& e) {
    drained.reads.insert(drained.reads.end(), block.begin(), block.end());
    drained.failure = e.what();
  }
  return drained;
}

TEST(RunBlockSize, TheFirstReadsSettleOneSizeAndAreStillRead) {
  constexpr uint64_t budget = 1000;
  struct Case {
    const char* what;
    std::vector<std::vector<size_t>> inputs;  // read lengths of each input
    InputOrder order;
    uint64_t requested;
    uint64_t expected;
  } cases[] = {
      {"short reads keep the size", {repeated(30, 20)}, InputOrder::side_by_side, 65535, 65535},
      {"reads that pass the budget", {repeated(9, 300)}, InputOrder::side_by_side, 65535, 3},
      {"a budget met exactly", {{250, 250, 250, 250, 1, 1}}, InputOrder::side_by_side, 65535, 4},
      {"a first read past the budget", {{1500, 10, 10}}, InputOrder::side_by_side, 65535, 1},
      {"a smaller size given", {repeated(9, 300)}, InputOrder::side_by_side, 2, 2},
      {"an input ending within the budget", {{300, 300}}, InputOrder::side_by_side, 65535, 65535},
      {"the longer mates decide",
       {repeated(40, 10), repeated(40, 400)}, InputOrder::side_by_side, 65535, 2},
      {"the longer mates decide, first",
       {repeated(40, 400), repeated(40, 10)}, InputOrder::side_by_side, 65535, 2},
      {"one after another, the first input with reads",
       {{}, repeated(6, 400), repeated(6, 1000)}, InputOrder::one_after_another, 65535, 2},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (const std::string ending : {".fastq", ".fastq.gz", ".tolp", ".mem"}) {
      std::vector<std::string> paths;
      std::vector<std::vector<Read>> written;
      for (size_t k = 0; k < c.inputs.size(); ++k) {
        const std::string name = "in" + std::to_string(k) + ending;
        paths.push_back(ending == ".mem" ? name : dir.path(name));
        written.push_back(reads_of_lengths(c.inputs[k], "r" + std::to_string(k) + "_"));
        tolp_test::write_reads(paths.back(), written.back());
      }
      for (const size_t piece : {size_t{1}, size_t{3}, size_t{1000}}) {
        tolp_internal::RunInputs opened = tolp_internal::open_run_inputs(
            paths, config(c.requested), tolp_internal::mem_store, false, c.order, budget);
        EXPECT_EQ(opened.config.blocksize, c.expected) << c.what << ending;
        // Only a cut run bounds what it keeps in flight by bases; a run
        // that keeps its size, or was given a smaller one, counts reads.
        const uint64_t bases_bound = c.expected < c.requested ? budget : 0;
        EXPECT_EQ(opened.block_bases, bases_bound) << c.what << ending;
        EXPECT_EQ(tolp_internal::blocks_in_flight(8, opened.block_bases).block_bases, bases_bound)
            << c.what << ending;
        for (size_t k = 0; k < paths.size(); ++k) {
          const Drained drained = drain(opened.readers[k].reader(), piece);
          EXPECT_EQ(drained.failure, "") << c.what << ending;
          EXPECT_EQ(drained.reads, written[k]) << c.what << ending << " input " << k << " piece "
                                               << piece;
        }
      }
      tolp_test::clear_outputs(paths);
    }
  }
}

TEST(RunBlockSize, AFaultAmongTheFirstReadsComesAfterTheReadsBeforeIt) {
  TempDir dir;
  const std::string path = dir.path("bad.fastq");
  tolp_test::write_file(path, tolp_test::fastq_text(reads_of_lengths(repeated(5, 300), "r")) +
                                  "no header\nACGT\n+\nIIII\n");
  tolp_internal::InputReader plain(path);
  const Drained expected = drain(plain.reader(), 65535);
  ASSERT_EQ(expected.reads.size(), 5u);
  ASSERT_NE(expected.failure, "");
  for (const size_t piece : {size_t{2}, size_t{3}, size_t{5}, size_t{65535}}) {
    tolp_internal::RunInputs opened = tolp_internal::open_run_inputs(
        {path}, config(65535), tolp_internal::mem_store, false, InputOrder::side_by_side, 1000);
    EXPECT_EQ(opened.config.blocksize, 3u);
    const Drained drained = drain(opened.readers[0].reader(), piece);
    EXPECT_EQ(drained.failure, expected.failure) << piece;
    EXPECT_EQ(drained.reads, expected.reads) << piece;
  }
}

// Sets the option for a scope and puts the old value back.
class BlocksizeOption {
 public:
  explicit BlocksizeOption(int value) : old_(tolp_options("blocksize", value, true)) {}
  ~BlocksizeOption() { tolp_options("blocksize", old_, true); }

 private:
  int old_;
};

// At the real budget: three reads that fill it, then short ones. Every
// block of the run has three reads, and every output (container blocks,
// BGZF members, the reads that read indices select) is what a run given
// three reads a block writes.
TEST(RunBlockSize, LongReadsRunAsIfTheirBlockSizeWereGiven) {
  TempDir dir;
  std::vector<size_t> lengths = repeated(3, tolp_internal::kBlockBases / 3);
  const std::vector<size_t> short_reads = repeated(40, 12);
  lengths.insert(lengths.end(), short_reads.begin(), short_reads.end());
  const std::string in = dir.path("long.fastq");
  tolp_test::write_reads(in, reads_of_lengths(lengths, "long"));

  const auto outputs_with = [&](int blocksize, int threads) {
    const BlocksizeOption option(blocksize);
    const std::string tag = std::to_string(blocksize) + "_" + std::to_string(threads);
    const std::string tolp = dir.path("c" + tag + ".tolp");
    const std::string gz = dir.path("c" + tag + ".fastq.gz");
    const std::string head = dir.path("h" + tag + ".fastq");
    const std::string picked = dir.path("s" + tag + ".fastq");
    const std::string drawn = dir.path("d" + tag + ".fastq");
    run_tolp_convert({in}, {tolp}, threads);
    run_tolp_convert({in}, {gz}, threads);
    run_tolp_slice({in}, {head}, 11, {}, threads);
    run_tolp_slice({in}, {picked}, 0, {1, 2, 3, 7, 20, 42}, threads);
    run_tolp_downsample({in}, {drawn}, 0.3, threads);
    // The indices a per-read kernel sees, one call at a time, under max_reads.
    std::vector<uint64_t> indices;
    tolp_internal::run_engine(
        {in},
        [&](std::vector<Read>, unsigned long long index) {
          indices.push_back(index);
          return std::vector<std::pair<std::string, Read>>{};
        },
        threads, tolp::TolpRunConfig(static_cast<uint64_t>(blocksize), 3, 3, 6, true, 20));
    std::sort(indices.begin(), indices.end());
    std::vector<uint64_t> first_twenty(20);
    std::iota(first_twenty.begin(), first_twenty.end(), 0);
    EXPECT_EQ(indices, first_twenty) << tag;
    std::vector<std::string> contents;
    for (const auto& entry : tolp_test::snapshot({tolp, gz, head, picked, drawn}))
      contents.push_back(entry.second);
    return std::make_pair(contents, tolp_test::block_sizes(tolp));
  };

  std::vector<size_t> threes(14, 3);
  threes.push_back(1);
  for (const int threads : {1, 4}) {
    const auto given = outputs_with(3, threads);
    const auto settled = outputs_with(65535, threads);
    EXPECT_EQ(settled.second, threes) << threads;
    EXPECT_EQ(settled.first, given.first) << threads;
  }
}

}  // namespace
