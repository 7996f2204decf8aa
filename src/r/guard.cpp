#include "r/guard.h"

#include <vector>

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

// The classes an input or output failure adds, most specific first.
std::vector<std::string> kind_classes(const TolpError& error) {
  std::vector<std::string> classes;
  if (dynamic_cast<const TruncatedInputError*>(&error)) classes.push_back("tolp_truncated_input_error");
  if (dynamic_cast<const FormatError*>(&error)) classes.push_back("tolp_format_error");
  if (dynamic_cast<const OpenError*>(&error)) classes.push_back("tolp_open_error");
  if (dynamic_cast<const WriteError*>(&error)) classes.push_back("tolp_write_error");
  classes.push_back("tolp_error");
  return classes;
}

// The fields Rcpp gives every condition (message, call, cppstack) and the
// class vector `extra` + c("<not available>", "C++Error", "error",
// "condition").
SEXP make_condition_with(const std::string& message, bool include_call,
                         const std::vector<std::string>& extra) {
  Rcpp::Shelter<SEXP> shelter;
  SEXP call = R_NilValue;
  SEXP cppstack = R_NilValue;
  if (include_call) {
    call = shelter(invoking_call());
    cppstack = shelter(::rcpp_get_stack_trace());
  }
  SEXP base = shelter(::get_exception_classes("<not available>"));
  SEXP classes = shelter(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(extra.size()) + Rf_xlength(base)));
  for (size_t i = 0; i < extra.size(); ++i)
    SET_STRING_ELT(classes, static_cast<R_xlen_t>(i), Rf_mkChar(extra[i].c_str()));
  for (R_xlen_t i = 0; i < Rf_xlength(base); ++i)
    SET_STRING_ELT(classes, static_cast<R_xlen_t>(extra.size()) + i, STRING_ELT(base, i));
  SEXP condition = shelter(::make_condition(message, call, cppstack, classes));
  ::rcpp_set_stack_trace(R_NilValue);
  return condition;
}

}  // namespace

SEXP make_error_condition(const std::string& message, bool include_call) {
  return make_condition_with(message, include_call, {});
}

SEXP make_error_condition(const ArgumentError& error) {
  std::vector<std::string> classes;
  if (dynamic_cast<const InUseError*>(&error)) classes.push_back("tolp_in_use_error");
  classes.push_back("tolp_argument_error");
  return make_condition_with(error.what(), true, classes);
}

SEXP make_error_condition(const TolpError& error) {
  Rcpp::Shelter<SEXP> shelter;
  SEXP plain = shelter(make_condition_with(error.what(), true, kind_classes(error)));
  // The same list with `path` after Rcpp's fields.
  const R_xlen_t fields = Rf_xlength(plain);
  SEXP condition = shelter(Rf_allocVector(VECSXP, fields + 1));
  SEXP names = shelter(Rf_allocVector(STRSXP, fields + 1));
  SEXP old_names = Rf_getAttrib(plain, R_NamesSymbol);
  for (R_xlen_t i = 0; i < fields; ++i) {
    SET_VECTOR_ELT(condition, i, VECTOR_ELT(plain, i));
    SET_STRING_ELT(names, i, STRING_ELT(old_names, i));
  }
  SEXP path = shelter(Rf_allocVector(STRSXP, 1));
  SET_STRING_ELT(path, 0,
                 error.path().empty() ? NA_STRING : Rf_mkChar(error.path().c_str()));
  SET_VECTOR_ELT(condition, fields, path);
  SET_STRING_ELT(names, fields, Rf_mkChar("path"));
  Rf_setAttrib(condition, R_NamesSymbol, names);
  Rf_setAttrib(condition, R_ClassSymbol, Rf_getAttrib(plain, R_ClassSymbol));
  return condition;
}

}  // namespace tolp_internal
