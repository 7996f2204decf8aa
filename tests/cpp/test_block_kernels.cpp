// Block kernels through both engines: a kernel that edits reads in place,
// one that fans a read out to two outputs and one that drops reads give
// the expected reads and the same bytes at every thread count and block
// size; and a serial run, which reads a block in pieces, writes the bytes
// of whole blocks into every format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/block_kernel.h"
#include "engine/run.h"
#include "engine/serial_engine.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::BlockKernel;
using tolp_internal::KernelRange;
using tolp_test::TempDir;

// A max_reads of 0 sets no limit: the first test leaves it at 0 and expects reads from the whole
// of its 3001-read inputs.
tolp::TolpRunConfig config(uint64_t blocksize, uint64_t max_reads = 0) {
  return tolp::TolpRunConfig(blocksize, 3, 3, 6, false, max_reads);
}

// The same job written twice: make builds the kernel that the engine runs over ranges, expect does
// the work in a plain loop over whole inputs. A change to one lambda needs the matching change in
// its partner.
struct KernelCase {
  const char* name;
  // The kernel writing to `outputs`, and the reads each output must hold
  // for `inputs` (one list per input).
  std::function<BlockKernel(const std::vector<std::string>& outputs)> make;
  std::function<std::vector<std::vector<Read>>(const std::vector<std::vector<Read>>& inputs)>
      expect;
};

const KernelCase kernel_cases[] = {
    {"edits in place: input 2's read reversed and renamed, to output 1",
     [](const std::vector<std::string>& outputs) -> BlockKernel {
       return [outputs](const KernelRange& range) {
         const uint32_t id = range.routes.output_id(outputs[0]);
         for (size_t j = range.from; j < range.to; ++j) {
           Read& read = range.read(1, j);
           std::reverse(read.sequence.begin(), read.sequence.end());
           std::reverse(read.quality.begin(), read.quality.end());
           // The name uses index_of(j), not j, because expect counts over the whole input: the
           // fourth read must end in " at 3" whether its block holds one read or all 3001.
           read.name += " at " + std::to_string(range.index_of(j));
           range.routes.route(id, 1, j);
         }
       };
     },
     [](const std::vector<std::vector<Read>>& inputs) {
       // Two lists although the kernel fills one: it never asks for the id of outputs[1], so that
       // list stays empty and the test does not try to read the file.
       std::vector<std::vector<Read>> expected(2);
       for (size_t i = 0; i < inputs[1].size(); ++i) {
         Read read = inputs[1][i];
         std::reverse(read.sequence.begin(), read.sequence.end());
         std::reverse(read.quality.begin(), read.quality.end());
         read.name += " at " + std::to_string(i);
         expected[0].push_back(read);
       }
       return expected;
     }},
    {"fans out: input 1's read to both outputs, input 2's to output 2",
     [](const std::vector<std::string>& outputs) -> BlockKernel {
       return [outputs](const KernelRange& range) {
         const uint32_t first = range.routes.output_id(outputs[0]);
         const uint32_t second = range.routes.output_id(outputs[1]);
         for (size_t j = range.from; j < range.to; ++j) {
           range.routes.route(first, 0, j);
           // The same stored read is routed a second time, so the first routing must not use it
           // up. Output 2 gets both inputs interleaved by index: a0, b0, a1, b1 and so on.
           range.routes.route(second, 0, j);
           range.routes.route(second, 1, j);
         }
       };
     },
     [](const std::vector<std::vector<Read>>& inputs) {
       std::vector<std::vector<Read>> expected(2);
       for (size_t i = 0; i < inputs[0].size(); ++i) {
         expected[0].push_back(inputs[0][i]);
         expected[1].push_back(inputs[0][i]);
         expected[1].push_back(inputs[1][i]);
       }
       return expected;
     }},
    {"drops every batch whose index is a multiple of 3, and makes a read for the others",
     [](const std::vector<std::string>& outputs) -> BlockKernel {
       return [outputs](const KernelRange& range) {
         const uint32_t first = range.routes.output_id(outputs[0]);
         const uint32_t second = range.routes.output_id(outputs[1]);
         for (size_t j = range.from; j < range.to; ++j) {
           // Indexes 0, 3, 6 and so on give no output. At blocksize 1 those blocks route nothing
           // at all, and the blocks after them must still come out in order.
           if (range.index_of(j) % 3 == 0) continue;
           range.routes.route(first, 0, j);
           const Read& a = range.read(0, j);
           const Read& b = range.read(1, j);
           // The joined read is in neither input, so it cannot be named by input and index; it is
           // handed over as an object.
           range.routes.route_made(second, Read(a.name + "+" + b.name, a.sequence + b.sequence,
                                                a.quality + b.quality));
         }
       };
     },
     [](const std::vector<std::vector<Read>>& inputs) {
       std::vector<std::vector<Read>> expected(2);
       for (size_t i = 0; i < inputs[0].size(); ++i) {
         if (i % 3 == 0) continue;
         const Read& a = inputs[0][i];
         const Read& b = inputs[1][i];
         expected[0].push_back(a);
         expected[1].emplace_back(a.name + "+" + b.name, a.sequence + b.sequence,
                                  a.quality + b.quality);
       }
       return expected;
     }},
};

TEST(BlockKernels, EditFanOutAndDropAtEveryThreadCountAndBlockSize) {
  TempDir dir;
  const std::vector<std::vector<Read>> inputs = {tolp_test::make_reads(3001, 9, "a"),
                                                 tolp_test::make_reads(3001, 7, "b")};
  const std::vector<std::string> in = {dir.path("in1.fastq"), dir.path("in2.fastq.gz")};
  for (size_t k = 0; k < in.size(); ++k) tolp_test::write_reads(in[k], inputs[k]);
  for (const KernelCase& c : kernel_cases) {
    for (const std::vector<std::string>& outputs :
         {std::vector<std::string>{dir.path("o1.fastq"), dir.path("o2.tolp")},
          std::vector<std::string>{dir.path("o1.fastq.zst"), dir.path("o2.fastq.gz")}}) {
      const std::vector<std::vector<Read>> expected = c.expect(inputs);
      // 3001 reads make 3001 blocks of one, 1000 blocks of three with one read left over, or a
      // single block that is not full.
      for (uint64_t blocksize : {1u, 3u, 65535u}) {
        // Reset for each block size, because bytes are compared across thread counts only; another
        // block size may cut the compressed output elsewhere.
        tolp_test::Snapshot reference;
        for (int threads : {1, 2, 8}) {
          SCOPED_TRACE(std::string(c.name) + ", " + outputs[0] + ", blocksize " +
                       std::to_string(blocksize) + ", " + std::to_string(threads) + " threads");
          tolp_test::clear_outputs(outputs);
          tolp_internal::run_engine(in, c.make(outputs), threads, config(blocksize));
          for (size_t o = 0; o < outputs.size(); ++o)
            if (!expected[o].empty()) EXPECT_EQ(tolp_test::read_all(outputs[o]), expected[o]);
          const tolp_test::Snapshot bytes = tolp_test::snapshot(outputs);
          // One thread must stay first in the list: its bytes are what the runs with 2 and 8
          // threads are held against.
          if (threads == 1) reference = bytes;
          EXPECT_TRUE(bytes == reference);
        }
      }
    }
  }
}

TEST(BlockKernels, SerialPiecesWriteTheBytesOfWholeBlocks) {
  TempDir dir;
  // Text enough for several zstd frames and many BGZF members per block.
  const std::vector<Read> reads = tolp_test::make_reads(20000, 150);
  const std::string in = dir.path("in.fastq");
  tolp_test::write_reads(in, reads);
  const std::vector<std::string> outputs = {dir.path("o.fastq"), dir.path("o.fastq.gz"),
                                            dir.path("o.fastq.zst"), dir.path("o.tolp")};
  const BlockKernel kernel = [&outputs](const KernelRange& range) {
    std::vector<uint32_t> ids;
    // The ids keep the order of outputs, and the routing below relies on it: 0 is plain, 1 gzip, 2
    // zstd, 3 the container.
    for (const std::string& path : outputs) ids.push_back(range.routes.output_id(path));
    for (size_t j = range.from; j < range.to; ++j) {
      const uint64_t index = range.index_of(j);
      // Every read to the zstd output, so that its blocks span frames.
      range.routes.route(ids[2], 0, j);
      // Remainder 2 is left out because the zstd output already has the read. Index 5 goes to the
      // gzip output here (5 % 4 = 1) and again through the next line (5 % 5 = 0), so that file
      // holds it twice.
      if (index % 4 != 2) range.routes.route(ids[index % 4], 0, j);
      if (index % 5 == 0) range.routes.route(ids[1], 0, j);
    }
  };
  // The 20000 reads make one block, four full blocks of 5000, or thirteen of 1500 and one of 500.
  // The limit 12345 is a multiple of neither smaller size, so it falls inside a block (8 * 1500 +
  // 345).
  for (uint64_t blocksize : {65535u, 5000u, 1500u}) {
    for (uint64_t max_reads : {0u, 12345u}) {
      SCOPED_TRACE("blocksize " + std::to_string(blocksize) + ", max_reads " +
                   std::to_string(max_reads));
      tolp_test::clear_outputs(outputs);
      tolp_internal::run_engine({in}, kernel, 1, config(blocksize, max_reads));
      // Both engines write to the same paths, so the serial bytes must be taken before the outputs
      // are cleared for the parallel run.
      const tolp_test::Snapshot serial = tolp_test::snapshot(outputs);
      tolp_test::clear_outputs(outputs);
      // The parallel engine encodes every block whole.
      tolp_internal::run_engine({in}, kernel, 2, config(blocksize, max_reads));
      const tolp_test::Snapshot parallel = tolp_test::snapshot(outputs);
      for (const std::string& path : outputs)
        EXPECT_TRUE(serial.at(path) == parallel.at(path)) << path;
    }
  }
  tolp_test::clear_outputs(outputs);
}

}  // namespace
