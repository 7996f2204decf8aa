// The test host's tolp_run: the package's version lives in the R layer and
// reports through R; here the notice goes to stderr and interrupts come
// only from a test's own callback.
#include <iostream>

#include "engine/run.h"

void tolp_run_with_outputs(const std::vector<std::string>& inputs,
                           const std::vector<tolp_internal::NamedOutput>& outputs,
                           tolp_internal::BlockKernel kernel, int threads,
                           tolp::TolpRunConfig config) {
  const auto excess =
      tolp_internal::run_engine(inputs, std::move(kernel), threads, config, outputs);
  if (!excess.empty())
    std::cerr << tolp_internal::excess_reads_notice("tolp_run", excess, inputs) << std::endl;
}

void tolp_run(const std::vector<std::string>& inputs, tolp::Kernel kernel, int threads,
              tolp::TolpRunConfig config) {
  tolp_run_with_outputs(inputs, {}, tolp_internal::adapt_kernel(std::move(kernel)), threads, config);
}
