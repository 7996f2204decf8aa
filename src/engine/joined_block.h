// Blocks of reads as the readers hand them to the engines.
#ifndef TOLP_ENGINE_JOINED_BLOCK_H
#define TOLP_ENGINE_JOINED_BLOCK_H

#include <cstdint>
#include <memory>
#include <vector>

#include <tbb/concurrent_queue.h>

#include "core/read.h"

namespace tolp_internal {

// One block read from one input.
struct Block {
  std::vector<tolp::Read> reads;  // at most blocksize reads
  uint64_t block_index = 0;       // number of the block in its input
  uint64_t reader_index = 0;      // number of the input
};

// The blocks of one block number from all inputs: read j of every slot
// makes batch j.
struct JoinedBlock {
  std::vector<std::shared_ptr<Block>> blocks;  // one slot per input; empty = null
  uint64_t count = 0;                          // filled slots

  void reset(size_t slots) {
    blocks.assign(slots, nullptr);
    count = 0;
  }
  void insert(std::shared_ptr<Block> block, size_t slot);
  bool complete() const { return count == blocks.size(); }
  // Reads every slot has (the shortest block).
  size_t batches() const;
  uint64_t block_index() const { return blocks.empty() || !blocks[0] ? 0 : blocks[0]->block_index; }
};

// Blocks that come back once nobody holds them, so that a reader refills
// reads whose strings already have their capacity: once a run is warm,
// parsing a block allocates nothing. Blocks handed out keep the pool alive.
class BlockPool : public std::enable_shared_from_this<BlockPool> {
 public:
  static std::shared_ptr<BlockPool> create() { return std::shared_ptr<BlockPool>(new BlockPool); }
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A recycled block, or a new one; any thread.
  std::shared_ptr<Block> acquire();

 private:
  BlockPool() = default;
  tbb::concurrent_queue<Block*> free_;
};

}  // namespace tolp_internal

#endif
