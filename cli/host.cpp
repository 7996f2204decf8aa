// The program's tolp_run, which the engine expects from its host: SIGINT
// becomes the engine's interrupt poll and the excess-read notice goes to
// standard error.
#include <iostream>

#include "engine/run.h"
#include "interrupt.h"

void tolp_run_with_outputs(const std::vector<std::string>& inputs,
                           const std::vector<tolp_internal::NamedOutput>& outputs,
                           tolp_internal::BlockKernel kernel, int threads,
                           tolp::TolpRunConfig config) {
  if (inputs.empty()) throw std::runtime_error("tolp_run requires at least one input file");
  std::vector<uint64_t> excess;
  tolp_cli::run_interruptible(config, [&](const tolp::TolpRunConfig& polled) {
    excess = tolp_internal::run_engine(inputs, std::move(kernel), threads, polled, outputs);
  });
  if (!excess.empty())
    std::cerr << "tolp: warning: " << tolp_internal::excess_reads_notice("tolp_run", excess, inputs)
              << std::endl;
}

void tolp_run(const std::vector<std::string>& inputs, tolp::Kernel kernel, int threads,
              tolp::TolpRunConfig config) {
  tolp_run_with_outputs(inputs, {}, tolp_internal::adapt_kernel(std::move(kernel)), threads, config);
}
