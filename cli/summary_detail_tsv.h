// The detail tables of tolp summary --detail as TSV rows in the layout of
// the summary's (end, table, key, name, value): one figure per row, keyed
// by position, level, rank, quality or GC percentage.
#ifndef TOLP_CLI_SUMMARY_DETAIL_TSV_H
#define TOLP_CLI_SUMMARY_DETAIL_TSV_H

#include <string>
#include <vector>

#include "ops/summary_detail.h"
#include "tsv.h"

namespace tolp_cli {

// Rows of every end's detail tables, appended to `rows`.
void add_detail_rows(std::vector<TsvRow>& rows, const tolp_internal::SummaryDetail& detail);

}  // namespace tolp_cli

#endif
