/*
 * Turns a joined block into a RoutedBlock by running a kernel over its batches. The number of
 * batches is first cut to max_reads, then the kernel gets either one range or, in the parallel
 * form, ranges of up to kReadsPerPart batches, each with a RoutePart of its own to fill. Because
 * parts are numbered in read order, the order in which they finish does not change which part
 * holds which reads.
 */
#include "engine/block_kernel.h"

#include <algorithm>

#include "core/isolated_for.h"

namespace tolp_internal {

namespace {

// Reads per part when one block is processed on several threads: enough
// to make a part's bookkeeping negligible, few enough to spread a block.
constexpr size_t kReadsPerPart = 2048;

// Batches of the block the run still processes.
size_t batches_to_process(const JoinedBlock& joined, uint64_t first_index, uint64_t max_reads) {
  size_t batches = joined.batches();
  if (max_reads != 0) {
    // Tested before the subtraction, which is unsigned and would wrap. With max_reads 5000, a
    // block starting at 4096 keeps at most 904 batches.
    if (first_index >= max_reads) return 0;
    batches = static_cast<size_t>(std::min<uint64_t>(batches, max_reads - first_index));
  }
  return batches;
}

std::shared_ptr<RoutedBlock> routed_block(const JoinedBlock& joined, uint64_t block_number,
                                          size_t parts) {
  auto routed = std::make_shared<RoutedBlock>();
  routed->block_index = block_number;
  routed->joined = joined;
  // Sized before a kernel runs, since each KernelRange holds a reference into this vector.
  routed->parts.resize(parts);
  return routed;
}

}  // namespace

BlockKernel adapt_kernel(tolp::Kernel kernel) {
  return [kernel = std::move(kernel)](const KernelRange& range) {
    for (size_t j = range.from; j < range.to; ++j) {
      std::vector<tolp::Read> batch;
      batch.reserve(range.inputs());
      for (size_t slot = 0; slot < range.inputs(); ++slot)
        batch.push_back(std::move(range.read(slot, j)));
      auto pairs = kernel(std::move(batch), range.index_of(j));
      for (auto& pair : pairs) {
        // An empty path drops the read.
        if (pair.first.empty()) continue;
        range.routes.route_made(range.routes.output_id(pair.first), std::move(pair.second));
      }
    }
  };
}

std::shared_ptr<RoutedBlock> process_joined_range(const JoinedBlock& joined, uint64_t first_index,
                                                  uint64_t max_reads, const BlockKernel& kernel) {
  auto routed = routed_block(joined, joined.block_index(), 1);
  const size_t batches = batches_to_process(joined, first_index, max_reads);
  // A block wholly past the limit still yields a result, with its one part left unrouted.
  if (batches > 0)
    kernel(KernelRange{routed->joined, 0, batches, first_index, routed->parts[0]});
  return routed;
}

std::shared_ptr<RoutedBlock> process_joined_block(const JoinedBlock& joined,
                                                  uint64_t block_number,
                                                  const tolp::TolpRunConfig& config,
                                                  const BlockKernel& kernel) {
  std::shared_ptr<RoutedBlock> routed =
      process_joined_range(joined, block_number * config.blocksize, config.max_reads, kernel);
  // Replaces the number taken from the joined block with the one the caller gave.
  routed->block_index = block_number;
  return routed;
}

std::shared_ptr<RoutedBlock> process_joined_block_in_parallel(const JoinedBlock& joined,
                                                              uint64_t block_number,
                                                              const tolp::TolpRunConfig& config,
                                                              const BlockKernel& kernel) {
  const uint64_t first_index = block_number * config.blocksize;
  const size_t batches = batches_to_process(joined, first_index, config.max_reads);
  // Rounded up: 5000 batches give 3 parts, the last covering 4096 up to 5000.
  const size_t parts = (batches + kReadsPerPart - 1) / kReadsPerPart;
  if (parts <= 1) return process_joined_block(joined, block_number, config, kernel);
  auto routed = routed_block(joined, block_number, parts);
  isolated_parallel_for(parts, [&](size_t p) {
    const size_t from = p * kReadsPerPart;
    // index_of counts from the range's own start, so the part's first index is shifted by the same
    // offset.
    kernel(KernelRange{routed->joined, from, std::min(batches, from + kReadsPerPart),
                       first_index + from, routed->parts[p]});
  });
  return routed;
}

}  // namespace tolp_internal
