// The kernel interface the engines run: a kernel sees a range of a joined
// block at once, may edit its reads in place and routes them to outputs
// by number. Operations written against it do no heap work per read.
// tolp::Kernel, the per-read interface other packages use, runs through an
// adapter over the same engines.
#ifndef TOLP_ENGINE_BLOCK_KERNEL_H
#define TOLP_ENGINE_BLOCK_KERNEL_H

#include <cstdint>
#include <functional>
#include <memory>

#include "core/read.h"
#include "engine/joined_block.h"
#include "engine/routed_block.h"

namespace tolp_internal {

// Batches [from, to) of a joined block, handed to one kernel call. Batch
// j is read j of every input; its 0-based position in the run is
// first_index + (j - from).
struct KernelRange {
  JoinedBlock& joined;
  size_t from;
  size_t to;
  uint64_t first_index;
  RoutePart& routes;

  size_t inputs() const { return joined.blocks.size(); }
  tolp::Read& read(size_t slot, size_t j) const { return joined.blocks[slot]->reads[j]; }
  uint64_t index_of(size_t j) const { return first_index + (j - from); }
};

// May be called for several ranges of one block at once, unless the run
// asks for a serial kernel.
using BlockKernel = std::function<void(const KernelRange&)>;

// The per-read kernel as a block kernel: each batch's reads are moved out
// of the block into the kernel call and what it returns is routed by path.
BlockKernel adapt_kernel(tolp::Kernel kernel);

// Runs the kernel over one joined block or piece whose first batch has
// index `first_index`, stopping at the shortest block and at max_reads.
std::shared_ptr<RoutedBlock> process_joined_range(const JoinedBlock& joined, uint64_t first_index,
                                                  uint64_t max_reads, const BlockKernel& kernel);

// The same for block `block_number` of a run. Shared by every engine.
std::shared_ptr<RoutedBlock> process_joined_block(const JoinedBlock& joined,
                                                  uint64_t block_number,
                                                  const tolp::TolpRunConfig& config,
                                                  const BlockKernel& kernel);

// The same result, with the block's batches spread over oneTBB's threads
// in parts of read order (the kernel must allow concurrent calls).
std::shared_ptr<RoutedBlock> process_joined_block_in_parallel(const JoinedBlock& joined,
                                                              uint64_t block_number,
                                                              const tolp::TolpRunConfig& config,
                                                              const BlockKernel& kernel);

// Whether no read at `index` or later is to be processed under max_reads.
inline bool past_max_reads(uint64_t index, uint64_t max_reads) {
  return max_reads - 1 < index;  // max_reads 0 wraps to "no limit"
}

}  // namespace tolp_internal

#endif
