// The data of a report page (tolp report): one JSON object that the page's
// script (inst/report/report.js) draws from, the same object as R's
// report_data() writes (R/report-data.R): tables as objects of columns
// named like the R summary's data frames, numbers rounded for display.
#ifndef TOLP_CLI_REPORT_DATA_H
#define TOLP_CLI_REPORT_DATA_H

#include <ostream>
#include <string>
#include <vector>

#include "ops/qc_flags.h"
#include "ops/summary.h"
#include "ops/summary_detail.h"

namespace tolp_cli {

struct ReportSample {
  std::string name;
  std::vector<std::string> files;  // as given
  bool phred33 = true;
  unsigned long long max_reads = 0;  // 0: all reads
  tolp_internal::SummaryResult summary;
  tolp_internal::SummaryDetail detail;  // with the sequence figures
  std::vector<std::vector<tolp_internal::QcFlag>> flags;  // per end
};

struct ReportHeader {
  std::string title;
  std::string version;
  std::string made;  // when, as the page says it
};

void write_report_data(std::ostream& out, const ReportHeader& header,
                       const tolp_internal::QcLimits& limits,
                       const std::vector<ReportSample>& samples);

}  // namespace tolp_cli

#endif
