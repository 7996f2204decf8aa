// The tables of a summary as the R list tolp_summary() returns, and with
// its detail after them as tolp_summary(detail = TRUE) returns them.
#ifndef TOLP_R_SUMMARY_LIST_H
#define TOLP_R_SUMMARY_LIST_H

#include <Rcpp.h>

#include "ops/detailed_summary.h"
#include "ops/summary.h"

namespace tolp_internal {

Rcpp::List summary_list(const SummaryResult& result);
Rcpp::List detailed_summary_list(const DetailedSummary& result);

}  // namespace tolp_internal

#endif
