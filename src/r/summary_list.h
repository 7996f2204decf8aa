// The tables of a summary as the R list tolp_summary() returns, for the
// routines that add more tables to it.
#ifndef TOLP_R_SUMMARY_LIST_H
#define TOLP_R_SUMMARY_LIST_H

#include <Rcpp.h>

#include "ops/summary.h"

namespace tolp_internal {

Rcpp::List summary_list(const SummaryResult& result);

}  // namespace tolp_internal

#endif
