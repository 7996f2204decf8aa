/*
 * Collects one block per input by slot, and recycles blocks through a queue that the deleter of
 * each handed-out pointer pushes them back into.
 */
#include "engine/joined_block.h"

#include <algorithm>
#include <stdexcept>

namespace tolp_internal {

void JoinedBlock::insert(std::shared_ptr<Block> block, size_t slot) {
  if (slot >= blocks.size()) throw std::out_of_range("JoinedBlock::insert slot out of range");
  if (blocks[slot]) throw std::runtime_error("Internal error: duplicate Block for this reader/index");
  blocks[slot] = std::move(block);
  ++count;
}

size_t JoinedBlock::batches() const {
  if (blocks.empty()) return 0;
  size_t shortest = SIZE_MAX;
  // An empty slot counts as 0 reads, so slots of 5, 3 and null give 0 batches.
  for (const auto& block : blocks) shortest = std::min(shortest, block ? block->reads.size() : 0);
  return shortest;
}

// Runs only once no block is out, since each one's deleter holds the pool.
BlockPool::~BlockPool() {
  Block* block = nullptr;
  while (free_.try_pop(block)) delete block;
}

std::shared_ptr<Block> BlockPool::acquire() {
  Block* block = nullptr;
  if (!free_.try_pop(block)) block = new Block;
  std::shared_ptr<BlockPool> self = shared_from_this();
  try {
    return std::shared_ptr<Block>(block, [self](Block* returned) { self->free_.push(returned); });
  } catch (...) {
    delete block;
    throw;
  }
}

}  // namespace tolp_internal
