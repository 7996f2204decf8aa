// The serial engine: reads all inputs in lock-step blocks on the calling
// thread, runs the kernel, and routes its reads to outputs.
#ifndef TOLP_ENGINE_SERIAL_ENGINE_H
#define TOLP_ENGINE_SERIAL_ENGINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "container/mem_store.h"
#include "engine/blocks.h"
#include "io/multi_reader.h"

namespace tolp_internal {

// Opens one reader per input path, in input order: a .mem key reads from
// `store`, any other path through MultiReader.
std::vector<MultiReader> open_readers(const std::vector<std::string>& inputs,
                                      MemStore& store = mem_store);

// Reads block `block_number` of every input into `joined`; counts the reads
// per input. Returns whether any input gave a read.
bool serial_read_joined_block(std::vector<MultiReader>& readers, uint64_t block_number,
                              const tolp::TolpRunConfig& config, std::vector<uint64_t>& counts,
                              BlockPtrVec& joined);

// Inputs whose read count exceeds the smallest one, in increasing order.
std::vector<uint64_t> serial_excess_readers(const std::vector<uint64_t>& counts);

// Returns the inputs with excess reads. Throws after removing its outputs
// on any failure; on an interrupt it removes them and returns.
std::vector<uint64_t> serial_tolp_run(const std::vector<std::string>& inputs, Kernel kernel,
                                      const tolp::TolpRunConfig& config,
                                      MemStore& store = mem_store);

}  // namespace tolp_internal

#endif
