// What every run needs from R: the interrupt poll on R's thread, and the
// excess-read notice and the "tolp interrupted" interrupt as R warnings.
// Shared by tolp_run and the R-function engine.
#ifndef TOLP_R_RUN_HOST_H
#define TOLP_R_RUN_HOST_H

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/read.h"
#include "engine/run_host.h"
#include "r/progress_bar.h"

namespace tolp_internal {

struct InterruptState {
  bool interrupted = false;
  std::exception_ptr error;
  std::thread::id caller_thread;
  // Drawn at each poll; closed with the state, however the run ends.
  std::unique_ptr<ProgressBar> progress;
};

// The interrupt callback installed in a run's configuration.
bool check_interrupt(void* data);

// Readies `state` for a run on this thread, with a new progress bar.
void start_interrupt_state(InterruptState& state);

// Points `config`'s interrupt callback at `state`, owned by the caller.
void install_interrupt_check(tolp::TolpRunConfig& config, InterruptState& state);

// After a run: raises the warning and rethrows when the run was
// interrupted, else raises the excess-read notice (if any) for `operation`
// over `inputs` as an R warning. Under options(warn = 2) either warning
// leaves as Rcpp's long-jump exception; the outputs are complete by then.
void finish_run(const InterruptState& state, const std::string& operation,
                const std::vector<std::string>& inputs, const std::vector<uint64_t>& excess);

// R as the host of the runs of one .Call (call_guarded installs one): the
// poll asks R on its own thread and draws the progress bar, the notice and
// a stop become R warnings, and a stop leaves as R's interrupt.
class RRunHost : public RunHost {
 public:
  void run_started() override;
  void run_ended() noexcept override;
  bool interrupt_requested() override;
  void report(const std::vector<std::string>& inputs, const std::vector<uint64_t>& excess,
              bool stopped) override;

 private:
  InterruptState state_;
};

}  // namespace tolp_internal

// The C-callable tolp_run: the kernel over the inputs, with R as the host.
void tolp_run(const std::vector<std::string>& inputs, tolp::Kernel kernel, int threads,
              tolp::TolpRunConfig config);

#endif
