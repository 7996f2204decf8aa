// .Call glue of the in-memory store.
#include <Rcpp.h>

#include "container/mem_entries.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

extern "C" {

SEXP _tolp_rcpp_tolp_mem_list() {
  return call_guarded([&]() -> SEXP {
    // The listing is taken once and both columns come from it, so they describe the same state of
    // the store.
    MemListing listing = list_mem_keys();
    return Rcpp::DataFrame::create(Rcpp::Named("mem_key") = listing.mem_key,
                                   Rcpp::Named("n_reads") = listing.n_reads,
                                   Rcpp::Named("stringsAsFactors") = false);
  });
}

SEXP _tolp_rcpp_tolp_mem_remove(SEXP keySEXP) {
  return call_guarded([&]() -> SEXP {
    // The key is converted first: anything but a single string becomes an R error before
    // remove_mem_key is called.
    input_parameter<const std::string&>::type key(keySEXP);
    return Rcpp::wrap(remove_mem_key(key));
  });
}

}  // extern "C"
