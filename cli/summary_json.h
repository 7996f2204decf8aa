// The quality-control tables of tolp summary as one JSON object: the
// inputs, and per read end its basic statistics and the per-position and
// histogram tables as arrays of rows named like the columns of the R
// summary's data frames; pairs add the insert sizes.
#ifndef TOLP_CLI_SUMMARY_JSON_H
#define TOLP_CLI_SUMMARY_JSON_H

#include <ostream>
#include <string>
#include <vector>

#include "ops/summary.h"

namespace tolp_cli {

// `input` as given on the command line.
void print_summary_json(std::ostream& out, const std::vector<std::string>& input,
                        const tolp_internal::SummaryResult& result);

}  // namespace tolp_cli

#endif
