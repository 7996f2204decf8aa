#include "engine/run.h"

#include <stdexcept>

#include "engine/run_graph.h"
#include "engine/serial_engine.h"

namespace tolp_internal {

std::vector<uint64_t> run_engine(const std::vector<std::string>& inputs, tolp::Kernel kernel,
                                 int threads, const tolp::TolpRunConfig& config,
                                 const std::vector<NamedOutput>& outputs) {
  if (inputs.empty()) throw std::runtime_error("tolp_run requires at least one input file");
  if (threads > 1)
    return parallel_tolp_run(inputs, std::move(kernel), threads, config, mem_store, outputs);
  return serial_tolp_run(inputs, std::move(kernel), config, mem_store, outputs);
}

std::string excess_reads_notice(const std::string& operation, const std::vector<uint64_t>& inputs) {
  std::string line = operation + " detected excess reads from inputs: ";
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(inputs[i]);
  }
  return line;
}

}  // namespace tolp_internal
