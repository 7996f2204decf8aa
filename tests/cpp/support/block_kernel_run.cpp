/*
 * Feeds hand-made reads through a kernel in a single call and flattens what it routed into path
 * and read pairs. run_block_kernel wraps the inputs in a joined block, gives the kernel one output
 * part, then passes the whole block to routes_of.
 */
#include "support/block_kernel_run.h"

namespace tolp_test {

Routed routes_of(const tolp_internal::RoutedBlock& block) {
  Routed routed;
  block.for_each_output([&](const std::string& path, const tolp_internal::ReadPointers& reads) {
    for (const tolp::Read* read : reads) routed.emplace_back(path, *read);
  });
  return routed;
}

Routed run_block_kernel(const tolp_internal::BlockKernel& kernel,
                        const std::vector<std::vector<tolp::Read>>& inputs,
                        uint64_t first_index) {
  tolp_internal::RoutedBlock block;
  block.joined.reset(inputs.size());
  for (size_t k = 0; k < inputs.size(); ++k) {
    auto input = std::make_shared<tolp_internal::Block>();
    input->reads = inputs[k];
    input->reader_index = k;
    block.joined.insert(std::move(input), k);
  }
  // One range covers all batches, so one part is enough; it must exist before parts[0] is named
  // below.
  block.parts.resize(1);
  kernel(tolp_internal::KernelRange{block.joined, 0, block.joined.batches(), first_index,
                                    block.parts[0]});
  return routes_of(block);
}

}  // namespace tolp_test
