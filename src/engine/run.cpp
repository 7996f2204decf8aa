#include "engine/run.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "engine/run_graph.h"
#include "engine/serial_engine.h"

namespace tolp_internal {

int capped_thread_count(int requested) {
  if (requested <= 1) return requested;
  const unsigned processors = std::max(2u, std::thread::hardware_concurrency());
  return static_cast<int>(std::min<unsigned>(static_cast<unsigned>(requested), processors));
}

std::vector<uint64_t> run_engine(const std::vector<std::string>& inputs, BlockKernel kernel,
                                 int threads, const tolp::TolpRunConfig& config,
                                 const std::vector<NamedOutput>& outputs) {
  if (inputs.empty()) throw std::runtime_error("tolp_run requires at least one input file");
  threads = capped_thread_count(threads);
  if (threads > 1)
    return parallel_tolp_run(inputs, std::move(kernel), threads, config, mem_store, outputs);
  return serial_tolp_run(inputs, kernel, config, mem_store, outputs);
}

namespace {

// Appends format(k) for every k of `excess`, separated by ", ".
template <typename Format>
void append_each(std::string& line, const std::vector<uint64_t>& excess, Format format) {
  for (size_t i = 0; i < excess.size(); ++i) {
    if (i > 0) line += ", ";
    line += format(excess[i]);
  }
}

}  // namespace

std::string excess_reads_notice(const std::string& operation, const std::vector<uint64_t>& excess,
                                const std::vector<std::string>& inputs) {
  std::string line = operation + " detected excess reads from inputs: ";
  append_each(line, excess, [](uint64_t k) { return std::to_string(k); });
  line += " (paths: ";
  append_each(line, excess, [&](uint64_t k) { return inputs.at(k); });
  line += ")";
  return line;
}

}  // namespace tolp_internal
