// The MultiQC files of tolp summary --multiqc, the same bytes as R's
// tolp_multiqc() of the same summary (R/multiqc-summary.R): General
// Statistics per read end, and one line graph per figure.
#ifndef TOLP_CLI_MULTIQC_SUMMARY_H
#define TOLP_CLI_MULTIQC_SUMMARY_H

#include <vector>

#include "engine/side_files.h"
#include "multiqc.h"
#include "ops/summary.h"
#include "ops/summary_detail.h"

namespace tolp_cli {

// The files of `target`'s sample; `detail` (nullptr: none) adds the
// figures of the detail pass that it holds.
std::vector<tolp_internal::SideFile> summary_multiqc_files(
    const MultiqcTarget& target, const tolp_internal::SummaryResult& summary,
    const tolp_internal::SummaryDetail* detail);

}  // namespace tolp_cli

#endif
