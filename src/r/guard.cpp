#include "r/guard.h"

namespace tolp_internal {

namespace {

// The call of the innermost R closure, the one that made the .Call: the
// package's wrapper, or a user's function calling .Call directly. NULL at
// top level.
SEXP invoking_call() {
  SEXP env = R_GetCurrentEnv();
  SEXP expr = PROTECT(Rf_lang1(Rf_install("sys.call")));
  int failed = 0;
  SEXP call = R_tryEvalSilent(expr, env, &failed);
  UNPROTECT(1);
  return failed ? R_NilValue : call;
}

}  // namespace

SEXP make_error_condition(const std::string& message, bool include_call) {
  Rcpp::Shelter<SEXP> shelter;
  SEXP call = R_NilValue;
  SEXP cppstack = R_NilValue;
  if (include_call) {
    call = shelter(invoking_call());
    cppstack = shelter(::rcpp_get_stack_trace());
  }
  SEXP classes = shelter(::get_exception_classes("<not available>"));
  SEXP condition = shelter(::make_condition(message, call, cppstack, classes));
  ::rcpp_set_stack_trace(R_NilValue);
  return condition;
}

}  // namespace tolp_internal
