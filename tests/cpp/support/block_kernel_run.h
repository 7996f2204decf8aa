// Runs a block kernel over a hand-made joined block and reads back its
// routes, for kernel tests that need no files.
#ifndef TOLP_TEST_BLOCK_KERNEL_RUN_H
#define TOLP_TEST_BLOCK_KERNEL_RUN_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/read.h"
#include "engine/block_kernel.h"

namespace tolp_test {

// (output path, read) in the order the outputs would be written: every
// output's reads together, outputs in the order they were first routed to.
using Routed = std::vector<std::pair<std::string, tolp::Read>>;

// inputs[k] is the block of input k; one kernel call over all batches,
// the first with index `first_index`.
Routed run_block_kernel(const tolp_internal::BlockKernel& kernel,
                        const std::vector<std::vector<tolp::Read>>& inputs,
                        uint64_t first_index = 0);

// The routes of a routed block in the same form.
Routed routes_of(const tolp_internal::RoutedBlock& block);

}  // namespace tolp_test

#endif
