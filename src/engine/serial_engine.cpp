#include "engine/serial_engine.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "core/path_format.h"
#include "core/sequence.h"
#include "engine/input_progress.h"
#include "engine/run_inputs.h"
#include "engine/serial_router.h"
#include "engine/shared_readings.h"
#include "io/dealt_reader.h"

namespace tolp_internal {

std::vector<InputReader> open_readers(const std::vector<std::string>& inputs, MemStore& store,
                                      bool parallel_decode, InputOrder order) {
  const std::vector<size_t> first = first_of_reading(inputs, order);
  std::vector<InputReader> readers;
  readers.reserve(inputs.size());
  for (size_t k = 0; k < inputs.size(); ++k) {
    if (first[k] != k) continue;  // dealt with the input before it
    const std::string& path = inputs[k];
    InputReader reader = is_mem_key(path) ? InputReader(std::make_unique<MemKeyReader>(store, path))
                                          : InputReader(path, parallel_decode);
    size_t ways = 1;
    while (k + ways < inputs.size() && first[k + ways] == k) ++ways;
    if (ways == 1) {
      readers.push_back(std::move(reader));
      continue;
    }
    for (InputReader& view : deal_records(std::move(reader), path, ways))
      readers.push_back(std::move(view));
  }
  return readers;
}

namespace {

// A block that nobody else holds any more is refilled in place, so its read
// vector keeps its capacity from block to block.
std::shared_ptr<Block> recycled_or_new(std::shared_ptr<Block> previous) {
  if (previous && previous.use_count() == 1) return previous;
  return std::make_shared<Block>();
}

}  // namespace

bool serial_read_joined_block(std::vector<InputReader>& readers, uint64_t block_number,
                              size_t reads, std::vector<uint64_t>& counts, JoinedBlock& joined) {
  std::vector<std::shared_ptr<Block>> previous = std::move(joined.blocks);
  joined.reset(readers.size());
  bool any = false;
  for (size_t k = 0; k < readers.size(); ++k) {
    std::shared_ptr<Block> block =
        recycled_or_new(k < previous.size() ? std::move(previous[k]) : nullptr);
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

namespace {

// The pieces of the serial loop, read from the inputs in the run's order.
class SerialSource {
 public:
  SerialSource(std::vector<InputReader>& readers, InputOrder order)
      : readers_(readers), order_(order), counts_(readers.size(), 0) {}

  // Reads up to `wanted` batches of block `block` into `joined` and
  // returns how many it read. After a piece that read fewer than wanted,
  // more_after_short_piece() says whether the run goes on with a new block.
  size_t read_piece(uint64_t block, size_t wanted, JoinedBlock& joined, bool block_started) {
    ended_input_ = false;
    if (order_ == InputOrder::side_by_side) {
      if (!serial_read_joined_block(readers_, block, wanted, counts_, joined) || !joined.complete())
        return 0;
      return joined.batches();
    }
    // One input after another: a block holds reads of one input only, so
    // an input that ends ends the block; one that gives nothing is skipped
    // while the block is still empty.
    while (current_ < readers_.size()) {
      const size_t got = read_from_current(block, wanted, joined);
      if (got < wanted) {
        ++current_;
        ended_input_ = true;
      }
      if (got > 0 || block_started) return got;
    }
    return 0;
  }
  // Whether a short piece leaves more to read: only when it ended one of
  // several inputs read one after another.
  bool more_after_short_piece() const { return ended_input_ && current_ < readers_.size(); }
  // Inputs with more reads than the shortest. Inputs read one after
  // another are never joined, so none has reads to spare.
  std::vector<uint64_t> excess_readers() const {
    if (order_ == InputOrder::one_after_another) return {};
    return serial_excess_readers(counts_);
  }
  // Side by side: the reads every input gave, for a count check.
  const std::vector<uint64_t>& counts() const { return counts_; }

 private:
  size_t read_from_current(uint64_t block, size_t wanted, JoinedBlock& joined) {
    std::shared_ptr<Block> piece =
        recycled_or_new(joined.blocks.empty() ? nullptr : std::move(joined.blocks[0]));
    joined.reset(1);
    piece->block_index = block;
    piece->reader_index = 0;
    readers_[current_]->read_block(piece->reads, wanted);
    counts_[current_] += piece->reads.size();
    const size_t got = piece->reads.size();
    if (got > 0) joined.insert(std::move(piece), 0);
    return got;
  }

  std::vector<InputReader>& readers_;
  const InputOrder order_;
  std::vector<uint64_t> counts_;
  size_t current_ = 0;
  bool ended_input_ = false;
};

}  // namespace

std::vector<uint64_t> serial_run_blocks(const std::vector<std::string>& inputs,
                                        const tolp::TolpRunConfig& requested, MemStore& store,
                                        const SerialStage& stage, uint64_t piece_reads,
                                        const std::function<void()>& before_block,
                                        const std::vector<NamedOutput>& named, InputOrder order,
                                        const ReadCountCheck& check_counts) {
  RunInputs opened = open_run_inputs(inputs, requested, store, false, order);
  std::vector<InputReader>& readers = opened.readers;
  const tolp::TolpRunConfig& config = opened.config;
  const ProgressScope progress(readers, inputs, order);
  SerialSource source(readers, order);
  SerialOutputRouter router(config, store, inputs, opened.without_qualities, named);
  const uint64_t piece = std::max<uint64_t>(1, std::min(piece_reads, config.blocksize));
  try {
    JoinedBlock joined;
    bool ended = false;
    for (uint64_t b = 0; !ended; ++b) {
      if (config.interrupt_check && config.interrupt_check(config.interrupt_data)) {
        router.cleanup_outputs();
        return source.excess_readers();
      }
      if (before_block) before_block();
      for (uint64_t done = 0; done < config.blocksize;) {
        const uint64_t first_index = b * config.blocksize + done;
        const uint64_t wanted = std::min(piece, config.blocksize - done);
        if (past_max_reads(first_index, config.max_reads)) {
          ended = true;
          break;
        }
        const size_t got = source.read_piece(b, wanted, joined, done > 0);
        if (got > 0) {
          const std::shared_ptr<RoutedBlock> routed = stage(joined, first_index);
          if (routed) router.write_routed(*routed);
        }
        done += got;
        if (got < wanted) {
          // The shortest input has ended, or, one after another, an input
          // ended its block.
          ended = !source.more_after_short_piece();
          break;
        }
      }
      router.end_block();
    }
    if (check_counts && order == InputOrder::side_by_side)
      check_counts(counts_within_max_reads(source.counts(), config.max_reads));
    router.finish();
  } catch (...) {
    router.cleanup_outputs();
    throw;
  }
  return source.excess_readers();
}

std::vector<uint64_t> serial_tolp_run(const std::vector<std::string>& inputs,
                                      const BlockKernel& kernel,
                                      const tolp::TolpRunConfig& config, MemStore& store,
                                      const std::vector<NamedOutput>& named, InputOrder order,
                                      const ReadCountCheck& check_counts) {
  if (inputs.empty()) throw ArgumentError("tolp_run requires at least one input file");
  return serial_run_blocks(
      inputs, config, store,
      [&](const JoinedBlock& joined, uint64_t first_index) {
        return process_joined_range(joined, first_index, config.max_reads, kernel);
      },
      kSerialPieceReads, {}, named, order, check_counts);
}

}  // namespace tolp_internal
