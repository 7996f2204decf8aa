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

void start_interrupt_state(InterruptState& state) {
  state.interrupted = false;
  state.error = nullptr;
  state.caller_thread = std::this_thread::get_id();
  state.progress = std::make_unique<ProgressBar>();
}

void install_interrupt_check(tolp::TolpRunConfig& config, InterruptState& state) {
  start_interrupt_state(state);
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

namespace tolp_internal {

void RRunHost::run_started() { start_interrupt_state(state_); }

void RRunHost::run_ended() noexcept { state_.progress.reset(); }

bool RRunHost::interrupt_requested() { return check_interrupt(&state_); }

void RRunHost::report(const std::vector<std::string>& inputs, const std::vector<uint64_t>& excess,
                      bool) {
  finish_run(state_, "tolp_run", inputs, excess);
}

}  // namespace tolp_internal

void tolp_run(const std::vector<std::string>& inputs, tolp::Kernel kernel, int threads,
              tolp::TolpRunConfig config) {
  tolp_internal::RRunHost host;
  const tolp_internal::RunHostScope scope(host);
  tolp_internal::run_operation(inputs, {}, std::move(kernel), threads, config);
}
