// The serial engine: reads all inputs in lock-step blocks on the calling
// thread, runs the kernel, and routes its reads to outputs.
#ifndef TOLP_ENGINE_SERIAL_ENGINE_H
#define TOLP_ENGINE_SERIAL_ENGINE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "container/mem_store.h"
#include "engine/block_kernel.h"
#include "engine/input_order.h"
#include "engine/output_files.h"
#include "engine/read_count_check.h"
#include "io/input_reader.h"

namespace tolp_internal {

// Opens one reader per input path, in input order: a .mem key reads from
// `store`, any other path through InputReader (with `parallel_decode`).
// Side by side, a path named several times in a row is opened once and
// its records dealt to those readers in turn (engine/shared_readings.h).
// Runs open theirs through open_run_inputs (engine/run_inputs.h), which
// also settles their block size.
std::vector<InputReader> open_readers(const std::vector<std::string>& inputs,
                                      MemStore& store = mem_store, bool parallel_decode = false,
                                      InputOrder order = InputOrder::side_by_side);

// Reads the next `reads` reads of every input into `joined`, as blocks
// numbered `block_number`; counts the reads per input. Returns whether any
// input gave a read.
bool serial_read_joined_block(std::vector<InputReader>& readers, uint64_t block_number,
                              size_t reads, std::vector<uint64_t>& counts, JoinedBlock& joined);

// Inputs whose read count exceeds the smallest one, in increasing order.
std::vector<uint64_t> serial_excess_readers(const std::vector<uint64_t>& counts);

// Turns one joined piece (every slot filled) whose first batch has index
// `first_index` into its kernel output.
using SerialStage = std::function<std::shared_ptr<RoutedBlock>(const JoinedBlock&, uint64_t)>;

// Reads a serial run with a native kernel takes from each input at a time:
// a piece's reads stay in the processor's caches from parsing to writing,
// which a whole block of up to 65535 reads does not. Outputs are the same
// whatever the piece: container blocks are cut by count and compressed
// FASTQ is cut per block (SerialOutputRouter::end_block).
constexpr uint64_t kSerialPieceReads = 1024;

// The serial loop shared by native and R-function kernels, in blocks of
// the size open_run_inputs settles from `requested` (engine/run_inputs.h):
// per block it polls for an interrupt and runs `before_block` (which may
// throw), then reads the block in pieces of `piece_reads` (a kernel that
// must see whole blocks passes the block size it was given; a piece is
// never longer than the block), stops at max_reads or at the first input
// that ends (side by side) or after the last input (one after another),
// and routes each stage result. Returns the inputs with excess reads.
// Throws after removing the outputs on any failure; on an interrupt it
// removes them and returns. The `named` outputs exist after a successful
// run even when they got no read. Side by side, `check_counts` (when set)
// sees the records of every input before the outputs are committed.
std::vector<uint64_t> serial_run_blocks(const std::vector<std::string>& inputs,
                                        const tolp::TolpRunConfig& requested, MemStore& store,
                                        const SerialStage& stage, uint64_t piece_reads,
                                        const std::function<void()>& before_block = {},
                                        const std::vector<NamedOutput>& named = {},
                                        InputOrder order = InputOrder::side_by_side,
                                        const ReadCountCheck& check_counts = {});

// serial_run_blocks with a native kernel.
std::vector<uint64_t> serial_tolp_run(const std::vector<std::string>& inputs,
                                      const BlockKernel& kernel,
                                      const tolp::TolpRunConfig& config,
                                      MemStore& store = mem_store,
                                      const std::vector<NamedOutput>& named = {},
                                      InputOrder order = InputOrder::side_by_side,
                                      const ReadCountCheck& check_counts = {});
inline std::vector<uint64_t> serial_tolp_run(const std::vector<std::string>& inputs,
                                             tolp::Kernel kernel,
                                             const tolp::TolpRunConfig& config,
                                             MemStore& store = mem_store,
                                             const std::vector<NamedOutput>& named = {}) {
  return serial_tolp_run(inputs, adapt_kernel(std::move(kernel)), config, store, named);
}

}  // namespace tolp_internal

#endif
