// One exception boundary for every .Call routine. Whatever escapes the
// body becomes, in this order of rules: an R interrupt; the resumed R error
// that an R callback raised; an R error condition of class
// c("<not available>", "C++Error", "error", "condition") carrying the
// message and the R call that invoked the routine; or a try-error for
// throws of unknown type. An input or output failure (core/errors.h) puts
// its kind's classes in front of that vector ("tolp_open_error",
// "tolp_format_error" with "tolp_truncated_input_error" before it for a cut
// input, "tolp_write_error"; then "tolp_error") and adds a `path` field,
// NA when the failure names no file. A refused argument puts
// "tolp_argument_error" in front (with "tolp_in_use_error" before it for a
// resource a running job holds), without "tolp_error" or `path`: it is no
// failure of a file.
#ifndef TOLP_R_GUARD_H
#define TOLP_R_GUARD_H

#include <Rcpp.h>

#include <exception>
#include <string>

#include "core/errors.h"
#include "r/run_host.h"

namespace tolp_internal {

// The condition object for a failed routine; the stack trace slot is reset.
SEXP make_error_condition(const std::string& message, bool include_call);
// The same for an input or output failure: its kind's classes first and
// the path it concerns.
SEXP make_error_condition(const TolpError& error);
// The same for a refused argument: its kind's classes first.
SEXP make_error_condition(const ArgumentError& error);

template <typename Body>
SEXP call_guarded(Body&& body) {
  enum { kNone, kInterrupt, kCondition, kLongjump } outcome = kNone;
  SEXP condition = R_NilValue;
  try {
    // The runs of this call report to R; the scope ends before any long jump.
    RRunHost host;
    const RunHostScope runs_of_this_call(host);
    return body();
  } catch (Rcpp::internal::InterruptedException&) {
    outcome = kInterrupt;
  } catch (Rcpp::LongjumpException& ex) {
    outcome = kLongjump;
    condition = ex.token;
  } catch (Rcpp::exception& ex) {
    ex.copy_stack_trace_to_r();
    condition = make_error_condition(ex.what(), ex.include_call());
    outcome = kCondition;
  } catch (TolpError& ex) {
    condition = make_error_condition(ex);
    outcome = kCondition;
  } catch (ArgumentError& ex) {
    condition = make_error_condition(ex);
    outcome = kCondition;
  } catch (std::exception& ex) {
    condition = make_error_condition(ex.what(), true);
    outcome = kCondition;
  } catch (...) {
    condition = ::string_to_try_error("c++ exception (unknown reason)");
    outcome = kCondition;
  }
  // Only trivially destructible locals remain: R's long jumps below are safe.
  if (outcome == kInterrupt) Rf_onintr();
  if (outcome == kLongjump) Rcpp::internal::resumeJump(condition);
  PROTECT(condition);
  SEXP expr = PROTECT(Rf_lang2(Rf_install("stop"), condition));
  Rf_eval(expr, R_BaseEnv);
  UNPROTECT(2);
  return R_NilValue;
}

}  // namespace tolp_internal

#endif
