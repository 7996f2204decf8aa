// The flags of a native summary (ops/summary.h) and its detail
// (ops/summary_detail.h): each end's tables as the input of qc_flags.
#ifndef TOLP_OPS_QC_FLAGS_SUMMARY_H
#define TOLP_OPS_QC_FLAGS_SUMMARY_H

#include <vector>

#include "ops/qc_flags.h"
#include "ops/summary.h"
#include "ops/summary_detail.h"

namespace tolp_internal {

// One input per end (R1, then R2). `detail` is nullptr when the detail
// pass did not run: the modules that need its tables then have no data.
std::vector<QcEndInput> qc_end_inputs(const SummaryResult& summary, const SummaryDetail* detail);

// The flags of every end, in the order of the ends.
std::vector<std::vector<QcFlag>> summary_qc_flags(const SummaryResult& summary,
                                                  const SummaryDetail* detail,
                                                  const QcLimits& limits = kFastqcLimits);

}  // namespace tolp_internal

#endif
