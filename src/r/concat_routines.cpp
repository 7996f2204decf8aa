// .Call glue of concatenation.
#include <Rcpp.h>

#include "ops/concat.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

extern "C" {

SEXP _tolp_rcpp_tolp_concat(SEXP inputSEXP, SEXP outputSEXP, SEXP threadsSEXP) {
  // The arguments are converted inside the lambda, so a failing conversion is raised under
  // call_guarded just as one from the concatenation is. R gets NULL, as there is no result.
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<const std::string&>::type output(outputSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    run_tolp_concat(input, output, threads);
    return R_NilValue;
  });
}

}  // extern "C"
