// .Call glue of the options, the FIFO query and the fork-child notice.
// Every routine file follows one pattern: positional R arguments converted
// with Rcpp's standard conversions, the entry function called, the result
// wrapped, all inside call_guarded.
#include <Rcpp.h>

#include "core/options.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

int rcpp_tolp_options(const std::string& name, int value, bool set) {
  return tolp_options(name, value, set);
}

void loaded_in_fork_child(bool) {}

bool check_pairs_argument(SEXP value) {
  return value != nullptr && Rcpp::as<bool>(value);
}

extern "C" {

SEXP _tolp_rcpp_tolp_options(SEXP nameSEXP, SEXP valueSEXP, SEXP setSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::string&>::type name(nameSEXP);
    input_parameter<int>::type value(valueSEXP);
    input_parameter<bool>::type set(setSEXP);
    return Rcpp::wrap(rcpp_tolp_options(name, value, set));
  });
}

SEXP _tolp_loaded_in_fork_child(SEXP flagSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<bool>::type flag(flagSEXP);
    loaded_in_fork_child(flag);
    return R_NilValue;
  });
}

SEXP _tolp_tolp_fifo_supported() {
  return call_guarded([&]() -> SEXP {
    return Rcpp::wrap(tolp_fifo_supported());
  });
}

}  // extern "C"
