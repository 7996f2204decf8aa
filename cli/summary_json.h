// The quality-control tables of tolp summary as one JSON object: the
// inputs, and per read end its basic statistics and the per-position and
// histogram tables as arrays of rows named like the columns of the R
// summary's data frames; pairs add the insert sizes. With the detail, each
// end also holds the detail tables under their R names without the end
// (per_base_quality_quantiles, duplication_levels, ..., per_tile_quality).
#ifndef TOLP_CLI_SUMMARY_JSON_H
#define TOLP_CLI_SUMMARY_JSON_H

#include <ostream>
#include <string>
#include <vector>

#include "ops/summary.h"
#include "ops/summary_detail.h"

namespace tolp_cli {

// `input` as given on the command line; `detail` (nullptr: none) adds each
// end's tables of the detail pass with its sequence figures.
void print_summary_json(std::ostream& out, const std::vector<std::string>& input,
                        const tolp_internal::SummaryResult& result,
                        const tolp_internal::SummaryDetail* detail = nullptr);

}  // namespace tolp_cli

#endif
