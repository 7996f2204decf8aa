/*
 * Draws a run's progress by calling R functions in the tolp namespace through R_ToplevelExec, so
 * an R error comes back as a false return instead of a jump across C++ frames. The constructor
 * asks whether a bar is wanted, tick() passes on the counts, and the destructor closes the bar if
 * a tick got as far as calling R.
 */
#include "r/progress_bar.h"

#include <Rcpp.h>

#include "engine/input_progress.h"

namespace tolp_internal {

namespace {

constexpr std::chrono::milliseconds kTickInterval(200);

struct Call {
  const char* function;
  double consumed = 0;
  double total = 0;
  bool two_arguments = false;
  bool answer = false;  // a TRUE result
};

// Runs tolp:::<function>(...) so that no R error or long jump can leave:
// a bar that fails is simply not drawn any more.
void call_in_package(void* data) {
  auto* call = static_cast<Call*>(data);
  SEXP ns = PROTECT(R_FindNamespace(Rf_mkString("tolp")));
  SEXP expression =
      call->two_arguments
          ? PROTECT(Rf_lang3(Rf_install(call->function), Rf_ScalarReal(call->consumed),
                             Rf_ScalarReal(call->total)))
          : PROTECT(Rf_lang1(Rf_install(call->function)));
  SEXP result = Rf_eval(expression, ns);
  // An NA, a longer vector or a non-logical result counts as no.
  call->answer = TYPEOF(result) == LGLSXP && Rf_length(result) == 1 && LOGICAL(result)[0] == TRUE;
  UNPROTECT(2);
}

}  // namespace

ProgressBar::ProgressBar() : last_(std::chrono::steady_clock::now()) {
  Call call{"progress_wanted"};
  wanted_ = R_ToplevelExec(call_in_package, &call) && call.answer;
}

ProgressBar::~ProgressBar() {
  if (!opened_) return;
  Call call{"progress_done"};
  R_ToplevelExec(call_in_package, &call);
}

void ProgressBar::tick() {
  if (!wanted_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kTickInterval) return;
  // Moved before the total is checked, so a poll with a zero total also waits out the next
  // interval.
  last_ = now;
  const InputProgress progress = current_input_progress();
  if (progress.total == 0) return;
  Call call{"progress_tick", static_cast<double>(progress.consumed),
            static_cast<double>(progress.total), true};
  // Set before the call, so a tick that fails halfway still gets its progress_done.
  opened_ = true;
  if (!R_ToplevelExec(call_in_package, &call)) wanted_ = false;
}

}  // namespace tolp_internal
