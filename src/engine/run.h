// The run entry shared by every operation. The engine itself knows nothing
// of R: the host of the calling thread (engine/run_host.h) polls for
// interrupts and reports the excess-read notice.
#ifndef TOLP_ENGINE_RUN_H
#define TOLP_ENGINE_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/read.h"
#include "engine/block_kernel.h"
#include "engine/output_files.h"
#include "engine/read_count_check.h"

namespace tolp_internal {

// Runs an operation's kernel over `inputs` for the host of this thread
// (current_run_host): polls it for interrupts, reports the excess-read
// notice or the stop to it. The `outputs` the operation names are checked
// against each other before anything is opened, and each exists after a
// successful run even when no read went to it. `check_counts`, when set,
// sees the records of every input before the outputs are committed.
void run_operation(const std::vector<std::string>& inputs, const std::vector<NamedOutput>& outputs,
                   BlockKernel kernel, int threads, tolp::TolpRunConfig config,
                   const ReadCountCheck& check_counts = {});
inline void run_operation(const std::vector<std::string>& inputs,
                          const std::vector<NamedOutput>& outputs, tolp::Kernel kernel,
                          int threads, tolp::TolpRunConfig config) {
  run_operation(inputs, outputs, adapt_kernel(std::move(kernel)), threads, config);
}

// The thread count a run actually uses: a request above the processor
// count gets the processor count, since the engines size their queues,
// tokens and oneTBB's arena by it. A request above 1 keeps at least 2, so
// the choice between the serial and the parallel engine is the caller's
// on every machine; 1 or less is returned unchanged.
int capped_thread_count(int requested);

// Chooses the engine by the capped thread count and returns the inputs
// with excess reads. The configuration's interrupt callback is used as
// given.
std::vector<uint64_t> run_engine(const std::vector<std::string>& inputs, BlockKernel kernel,
                                 int threads, const tolp::TolpRunConfig& config,
                                 const std::vector<NamedOutput>& outputs = {},
                                 const ReadCountCheck& check_counts = {});
inline std::vector<uint64_t> run_engine(const std::vector<std::string>& inputs,
                                        tolp::Kernel kernel, int threads,
                                        const tolp::TolpRunConfig& config,
                                        const std::vector<NamedOutput>& outputs = {}) {
  return run_engine(inputs, adapt_kernel(std::move(kernel)), threads, config, outputs);
}

// The notice for inputs with excess reads, one line without its newline:
// the operation, the 0-based numbers of the `excess` inputs, then their
// paths taken from `inputs`.
std::string excess_reads_notice(const std::string& operation, const std::vector<uint64_t>& excess,
                                const std::vector<std::string>& inputs);

}  // namespace tolp_internal

#endif
