#include "engine/serial_engine.h"

#include <algorithm>
#include <stdexcept>

#include "core/path_format.h"
#include "core/sequence.h"
#include "engine/input_progress.h"
#include "engine/serial_router.h"

namespace tolp_internal {

std::vector<InputReader> open_readers(const std::vector<std::string>& inputs, MemStore& store,
                                      bool parallel_decode) {
  std::vector<InputReader> readers;
  readers.reserve(inputs.size());
  for (const std::string& path : inputs) {
    if (is_mem_key(path))
      readers.emplace_back(std::make_unique<MemKeyReader>(store, path));
    else
      readers.emplace_back(path, parallel_decode);
  }
  return readers;
}

bool serial_read_joined_block(std::vector<InputReader>& readers, uint64_t block_number,
                              size_t reads, std::vector<uint64_t>& counts, JoinedBlock& joined) {
  // Blocks that nobody else holds any more are refilled in place, so their
  // read vectors keep their capacity from block to block.
  std::vector<std::shared_ptr<Block>> previous = std::move(joined.blocks);
  joined.reset(readers.size());
  bool any = false;
  for (size_t k = 0; k < readers.size(); ++k) {
    std::shared_ptr<Block> block;
    if (k < previous.size() && previous[k] && previous[k].use_count() == 1)
      block = std::move(previous[k]);
    else
      block = std::make_shared<Block>();
    block->block_index = block_number;
    block->reader_index = k;
    readers[k]->read_block(block->reads, reads);
    counts[k] += block->reads.size();
    if (!block->reads.empty()) {
      joined.insert(std::move(block), k);
      any = true;
    }
  }
  return any;
}

std::vector<uint64_t> serial_excess_readers(const std::vector<uint64_t>& counts) {
  std::vector<uint64_t> excess;
  if (counts.empty()) return excess;
  const uint64_t shortest = *std::min_element(counts.begin(), counts.end());
  for (size_t k = 0; k < counts.size(); ++k)
    if (counts[k] > shortest) excess.push_back(k);
  return excess;
}

std::vector<uint64_t> serial_run_blocks(const std::vector<std::string>& inputs,
                                        const tolp::TolpRunConfig& config, MemStore& store,
                                        const SerialStage& stage, uint64_t piece_reads,
                                        const std::function<void()>& before_block,
                                        const std::vector<NamedOutput>& named) {
  std::vector<InputReader> readers = open_readers(inputs, store);
  const ProgressScope progress(readers, inputs);
  std::vector<uint64_t> counts(inputs.size(), 0);
  SerialOutputRouter router(config, store, inputs, named);
  const uint64_t piece = std::max<uint64_t>(1, std::min(piece_reads, config.blocksize));
  try {
    JoinedBlock joined;
    bool ended = false;
    for (uint64_t b = 0; !ended; ++b) {
      if (config.interrupt_check && config.interrupt_check(config.interrupt_data)) {
        router.cleanup_outputs();
        return serial_excess_readers(counts);
      }
      if (before_block) before_block();
      for (uint64_t done = 0; done < config.blocksize && !ended;) {
        const uint64_t first_index = b * config.blocksize + done;
        const uint64_t wanted = std::min(piece, config.blocksize - done);
        if (past_max_reads(first_index, config.max_reads) ||
            !serial_read_joined_block(readers, b, wanted, counts, joined) || !joined.complete()) {
          ended = true;
          break;
        }
        {
          const std::shared_ptr<RoutedBlock> routed = stage(joined, first_index);
          if (routed) router.write_routed(*routed);
        }
        const size_t got = joined.batches();
        done += got;
        // The shortest input has ended: nothing after this piece joins.
        if (got < wanted) ended = true;
      }
      router.end_block();
    }
    router.finish();
  } catch (...) {
    router.cleanup_outputs();
    throw;
  }
  return serial_excess_readers(counts);
}

std::vector<uint64_t> serial_tolp_run(const std::vector<std::string>& inputs,
                                      const BlockKernel& kernel,
                                      const tolp::TolpRunConfig& config, MemStore& store,
                                      const std::vector<NamedOutput>& named) {
  if (inputs.empty()) throw std::runtime_error("tolp_run requires at least one input file");
  return serial_run_blocks(
      inputs, config, store,
      [&](const JoinedBlock& joined, uint64_t first_index) {
        return process_joined_range(joined, first_index, config.max_reads, kernel);
      },
      kSerialPieceReads, {}, named);
}

}  // namespace tolp_internal
