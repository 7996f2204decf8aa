// .Call glue of the per-position summary detail: one data frame per read
// end, in a list named R1 (and R2 for pairs).
#include <Rcpp.h>

#include "ops/summary_detail.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::Named;
using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

namespace {

Rcpp::DataFrame detail_frame(const std::vector<tolp_internal::DetailRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::IntegerVector position(n);
  Rcpp::IntegerVector q10(n), q25(n), q50(n), q75(n), q90(n);
  Rcpp::NumericVector n_fraction(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    const tolp_internal::DetailRow& row = rows[i];
    position[i] = row.position;
    q10[i] = row.q10;
    q25[i] = row.q25;
    q50[i] = row.q50;
    q75[i] = row.q75;
    q90[i] = row.q90;
    n_fraction[i] = row.n_fraction;
  }
  return Rcpp::DataFrame::create(Named("position") = position, Named("q10") = q10,
                                 Named("q25") = q25, Named("q50") = q50, Named("q75") = q75,
                                 Named("q90") = q90, Named("n_fraction") = n_fraction);
}

}  // namespace

extern "C" SEXP _tolp_rcpp_tolp_summary_detail(SEXP inputSEXP, SEXP phred33SEXP,
                                               SEXP maxReadsSEXP, SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<bool>::type phred33(phred33SEXP);
    input_parameter<unsigned long long>::type max_reads(maxReadsSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    const tolp_internal::SummaryDetail detail =
        rcpp_tolp_summary_detail(input, phred33, max_reads, threads);
    Rcpp::List list;
    const char* const ends[] = {"R1", "R2"};
    for (size_t e = 0; e < detail.ends.size() && e < 2; ++e)
      list[ends[e]] = detail_frame(detail.ends[e]);
    return list;
  });
}
