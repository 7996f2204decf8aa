// The host side of a run: the interrupt poll on R's thread, and the
// excess-read notice and the interrupt as R warnings.
#include <Rcpp.h>

#include "engine/run.h"
#include "r/run_host.h"

namespace tolp_internal {

namespace {

void poll_user_interrupt(void*) { R_CheckUserInterrupt(); }

// Raises an R warning; an R error made of it (options(warn = 2)) unwinds
// as a C++ exception instead of jumping over destructors.
void raise_r_warning(const char* message) {
  Rcpp::Shield<SEXP> text(Rf_mkString(message));
  Rcpp::Shield<SEXP> no_call(Rf_ScalarLogical(FALSE));
  Rcpp::Shield<SEXP> call(Rf_lang3(Rf_install("warning"), text, no_call));
  SET_TAG(CDDR(call), Rf_install("call."));
  Rcpp::Rcpp_fast_eval(call, R_BaseEnv);
}

}  // namespace

// Asks R, only from the thread that started the run, whether the user
// interrupted. R's long jump stays inside R_ToplevelExec.
bool check_interrupt(void* data) {
  auto* state = static_cast<InterruptState*>(data);
  if (state == nullptr) return false;
  if (std::this_thread::get_id() != state->caller_thread) return false;
  if (R_ToplevelExec(poll_user_interrupt, nullptr)) {
    if (state->progress) state->progress->tick();
    return false;
  }
  state->interrupted = true;
  state->error = std::make_exception_ptr(Rcpp::internal::InterruptedException());
  return true;
}

void install_interrupt_check(tolp::TolpRunConfig& config, InterruptState& state) {
  state.caller_thread = std::this_thread::get_id();
  state.progress = std::make_unique<ProgressBar>();
  config.interrupt_check = check_interrupt;
  config.interrupt_data = &state;
}

void finish_run(const InterruptState& state, const std::string& operation,
                const std::vector<std::string>& inputs, const std::vector<uint64_t>& excess) {
  if (state.error) {
    raise_r_warning("tolp interrupted");
    std::rethrow_exception(state.error);
  }
  if (excess.empty()) return;
  // A warning, not console text, so that suppressWarnings, tryCatch and
  // options(warn = 2) all reach it.
  raise_r_warning(excess_reads_notice(operation, excess, inputs).c_str());
}

}  // namespace tolp_internal

void tolp_run_with_outputs(const std::vector<std::string>& inputs,
                           const std::vector<tolp_internal::NamedOutput>& outputs,
                           tolp_internal::BlockKernel kernel, int threads,
                           tolp::TolpRunConfig config) {
  using namespace tolp_internal;
  if (inputs.empty()) throw std::runtime_error("tolp_run requires at least one input file");
  InterruptState state;
  install_interrupt_check(config, state);
  const std::vector<uint64_t> excess =
      run_engine(inputs, std::move(kernel), threads, config, outputs);
  finish_run(state, "tolp_run", inputs, excess);
}

void tolp_run(const std::vector<std::string>& inputs, tolp::Kernel kernel, int threads,
              tolp::TolpRunConfig config) {
  tolp_run_with_outputs(inputs, {}, tolp_internal::adapt_kernel(std::move(kernel)), threads, config);
}
