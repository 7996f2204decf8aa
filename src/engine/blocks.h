// Records exchanged inside the engines.
#ifndef TOLP_ENGINE_BLOCKS_H
#define TOLP_ENGINE_BLOCKS_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/read.h"

namespace tolp_internal {

using Kernel = tolp::Kernel;

// One block read from one input.
struct Block {
  std::vector<tolp::Read> reads;  // at most blocksize reads
  uint64_t block_index = 0;       // number of the block in its input
  uint64_t reader_index = 0;      // number of the input
};

// The blocks of one block number from all inputs.
struct BlockPtrVec {
  std::vector<std::shared_ptr<Block>> blocks;  // one slot per input; empty = null
  uint64_t count = 0;                          // filled slots

  void reset(size_t slots) {
    blocks.assign(slots, nullptr);
    count = 0;
  }
  void insert(std::shared_ptr<Block> block, size_t slot);
  bool complete() const { return count == blocks.size(); }
};

// The kernel output of one input block, grouped by output path.
struct ProcessedBlock {
  std::unordered_map<std::string, std::vector<tolp::Read>> outputs;
  uint64_t block_index = 0;
};

// Runs the kernel over one joined block: batch j holds read j of every
// input and has index first_index + j. Stops at the shortest block and at
// max_reads. Shared by every engine.
std::shared_ptr<ProcessedBlock> process_joined_block(BlockPtrVec& joined, uint64_t block_number,
                                                     const tolp::TolpRunConfig& config,
                                                     const Kernel& kernel);

// The same result, with the block's reads spread over oneTBB's threads
// (the kernel must allow concurrent calls).
std::shared_ptr<ProcessedBlock> process_joined_block_in_parallel(BlockPtrVec& joined,
                                                                 uint64_t block_number,
                                                                 const tolp::TolpRunConfig& config,
                                                                 const Kernel& kernel);

// Whether no read at `index` or later is to be processed under max_reads.
inline bool past_max_reads(uint64_t index, uint64_t max_reads) {
  return max_reads - 1 < index;  // max_reads 0 wraps to "no limit"
}

}  // namespace tolp_internal

#endif
