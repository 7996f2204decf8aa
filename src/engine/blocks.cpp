#include "engine/blocks.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "core/isolated_for.h"

namespace tolp_internal {

void BlockPtrVec::insert(std::shared_ptr<Block> block, size_t slot) {
  if (slot >= blocks.size()) throw std::out_of_range("BlockPtrVec::insert slot out of range");
  if (blocks[slot]) throw std::runtime_error("Internal error: duplicate Block for this reader/index");
  blocks[slot] = std::move(block);
  ++count;
}

namespace {

using Outputs = std::unordered_map<std::string, std::vector<tolp::Read>>;

size_t shortest_block(const BlockPtrVec& joined) {
  size_t shortest = SIZE_MAX;
  for (const auto& block : joined.blocks) shortest = std::min(shortest, block->reads.size());
  return shortest;
}

// Runs the kernel over reads [from, to) of the joined block, appending what
// it returns to `outputs`.
void process_range(BlockPtrVec& joined, uint64_t first_index, size_t from, size_t to,
                   const tolp::TolpRunConfig& config, const Kernel& kernel, Outputs& outputs) {
  // Most kernels send a run of reads to the same path: remember the last
  // one instead of hashing every path. The first path's list is sized for
  // the whole range (a pass-through never regrows it); later paths grow as
  // needed, since a kernel that fans out to many paths would otherwise
  // reserve a whole block for each.
  const std::string* last_path = nullptr;
  std::vector<tolp::Read>* last_reads = nullptr;
  for (size_t j = from; j < to; ++j) {
    const uint64_t index = first_index + j;
    if (past_max_reads(index, config.max_reads)) break;
    std::vector<tolp::Read> batch;
    batch.reserve(joined.blocks.size());
    for (const auto& block : joined.blocks) batch.push_back(std::move(block->reads[j]));
    auto pairs = kernel(std::move(batch), index);
    for (auto& pair : pairs) {
      if (pair.first.empty()) continue;
      if (last_path == nullptr || *last_path != pair.first) {
        auto entry = outputs.try_emplace(pair.first);
        if (entry.second && outputs.size() == 1) entry.first->second.reserve(to - j);
        last_path = &entry.first->first;
        last_reads = &entry.first->second;
      }
      last_reads->push_back(std::move(pair.second));
    }
  }
}

// Reads per task when one block is processed on several threads: enough
// to make a task's bookkeeping negligible, few enough to spread a block.
constexpr size_t kReadsPerTask = 2048;

}  // namespace

std::shared_ptr<ProcessedBlock> process_joined_block(BlockPtrVec& joined, uint64_t block_number,
                                                     const tolp::TolpRunConfig& config,
                                                     const Kernel& kernel) {
  auto processed = std::make_shared<ProcessedBlock>();
  processed->block_index = block_number;
  process_range(joined, block_number * config.blocksize, 0, shortest_block(joined), config, kernel,
                processed->outputs);
  return processed;
}

std::shared_ptr<ProcessedBlock> process_joined_block_in_parallel(
    BlockPtrVec& joined, uint64_t block_number, const tolp::TolpRunConfig& config,
    const Kernel& kernel) {
  const size_t shortest = shortest_block(joined);
  const size_t tasks = (shortest + kReadsPerTask - 1) / kReadsPerTask;
  if (tasks <= 1) return process_joined_block(joined, block_number, config, kernel);
  std::vector<Outputs> pieces(tasks);
  const uint64_t first_index = block_number * config.blocksize;
  isolated_parallel_for(tasks, [&](size_t t) {
    const size_t from = t * kReadsPerTask;
    process_range(joined, first_index, from, std::min(shortest, from + kReadsPerTask), config,
                  kernel, pieces[t]);
  });
  // Pieces are joined in read order, so every path gets its reads in
  // exactly the order of a serial pass.
  auto processed = std::make_shared<ProcessedBlock>();
  processed->block_index = block_number;
  std::unordered_map<std::string, size_t> totals;
  for (const Outputs& piece : pieces)
    for (const auto& entry : piece) totals[entry.first] += entry.second.size();
  for (const auto& total : totals) processed->outputs[total.first].reserve(total.second);
  for (Outputs& piece : pieces)
    for (auto& entry : piece) {
      std::vector<tolp::Read>& reads = processed->outputs[entry.first];
      reads.insert(reads.end(), std::make_move_iterator(entry.second.begin()),
                   std::make_move_iterator(entry.second.end()));
    }
  return processed;
}

}  // namespace tolp_internal
