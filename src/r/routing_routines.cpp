// .Call glue of the routing operations.
#include <Rcpp.h>

#include "ops/routing.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

extern "C" {

// All conversions sit inside the lambda, so a value Rcpp cannot convert throws within call_guarded
// and not straight through R's C frames. R gets NULL on success.
SEXP _tolp_rcpp_tolp_downsample(SEXP inputSEXP, SEXP outputSEXP, SEXP amountSEXP,
                                SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<std::vector<std::string>>::type input(inputSEXP);
    // The const-reference form converts here and owns the vector until the lambda returns, so the
    // reference passed on stays valid. The by-value parameters convert only when they are handed
    // to the run function, so a bad `output` fails before a bad `input`.
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    input_parameter<double>::type amount(amountSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    run_tolp_downsample(input, output, amount, threads);
    return R_NilValue;
  });
}

SEXP _tolp_rcpp_tolp_slice(SEXP inputSEXP, SEXP outputSEXP, SEXP headSEXP, SEXP indicesSEXP,
                           SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<std::vector<std::string>>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    // R has no 64-bit integer type, so a large count arrives as a double, which holds whole
    // numbers exactly up to 2^53.
    input_parameter<unsigned long long>::type head(headSEXP);
    // Each element is converted on its own and the order is kept; nothing is sorted or
    // deduplicated at this level.
    input_parameter<const std::vector<unsigned long long>&>::type indices(indicesSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    run_tolp_slice(input, output, head, indices, threads);
    return R_NilValue;
  });
}

SEXP _tolp_rcpp_tolp_convert(SEXP inputSEXP, SEXP outputSEXP, SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<std::vector<std::string>>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    run_tolp_convert(input, output, threads);
    return R_NilValue;
  });
}

SEXP _tolp_rcpp_tolp_chunk(SEXP inputSEXP, SEXP outputSEXP, SEXP suffixSEXP, SEXP chunkSEXP,
                           SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<std::vector<std::string>>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    input_parameter<const std::string&>::type output_suffix(suffixSEXP);
    // A double allows sizes above R's integer limit: 3e9 passes unchanged, while an int stops at
    // 2147483647.
    input_parameter<double>::type chunk_size(chunkSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    run_tolp_chunk(input, output, output_suffix, chunk_size, threads);
    return R_NilValue;
  });
}

SEXP _tolp_rcpp_tolp_wait(SEXP inputSEXP, SEXP outputSEXP, SEXP sleepSEXP, SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<std::vector<std::string>>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    // The conversion to int drops a fraction, so 2.7 from R becomes 2 milliseconds.
    input_parameter<int>::type sleep_ms(sleepSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    run_tolp_wait(input, output, sleep_ms, threads);
    return R_NilValue;
  });
}

}  // extern "C"
