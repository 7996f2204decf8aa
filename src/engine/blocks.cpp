#include "engine/blocks.h"

#include <algorithm>
#include <stdexcept>

namespace tolp_internal {

void BlockPtrVec::insert(std::shared_ptr<Block> block, size_t slot) {
  if (slot >= blocks.size()) throw std::out_of_range("BlockPtrVec::insert slot out of range");
  if (blocks[slot]) throw std::runtime_error("Internal error: duplicate Block for this reader/index");
  blocks[slot] = std::move(block);
  ++count;
}

std::shared_ptr<ProcessedBlock> process_joined_block(BlockPtrVec& joined, uint64_t block_number,
                                                     const tolp::TolpRunConfig& config,
                                                     const Kernel& kernel) {
  auto processed = std::make_shared<ProcessedBlock>();
  processed->block_index = block_number;
  size_t shortest = SIZE_MAX;
  for (const auto& block : joined.blocks) shortest = std::min(shortest, block->reads.size());
  const uint64_t start = block_number * config.blocksize;
  // Most kernels send a run of reads to the same path: remember the last
  // one instead of hashing every path. The first path's list is sized for
  // the whole block (a pass-through never regrows it); later paths grow as
  // needed, since a kernel that fans out to many paths would otherwise
  // reserve a whole block for each.
  const std::string* last_path = nullptr;
  std::vector<tolp::Read>* last_reads = nullptr;
  for (size_t j = 0; j < shortest; ++j) {
    const uint64_t index = start + j;
    if (past_max_reads(index, config.max_reads)) break;
    std::vector<tolp::Read> batch;
    batch.reserve(joined.blocks.size());
    for (const auto& block : joined.blocks) batch.push_back(std::move(block->reads[j]));
    auto pairs = kernel(std::move(batch), index);
    for (auto& pair : pairs) {
      if (pair.first.empty()) continue;
      if (last_path == nullptr || *last_path != pair.first) {
        auto entry = processed->outputs.try_emplace(pair.first);
        if (entry.second && processed->outputs.size() == 1)
          entry.first->second.reserve(shortest - j);
        last_path = &entry.first->first;
        last_reads = &entry.first->second;
      }
      last_reads->push_back(std::move(pair.second));
    }
  }
  return processed;
}

}  // namespace tolp_internal
