// The JSON report of tolp preprocess --report, the same as that of
// tolp_preprocess(report = ) in R: tolp's own figures and, in the same
// object, a MultiQC custom-content table section. MultiQC reads custom
// content only from files named *_mqc.json, so that section is also
// written to <stem>_mqc.json beside a report named otherwise; the
// sample's General Statistics columns go to a MultiQC file of their own.
#ifndef TOLP_CLI_PREPROCESS_REPORT_H
#define TOLP_CLI_PREPROCESS_REPORT_H

#include <string>
#include <vector>

#include "engine/output_files.h"
#include "ops/preprocess.h"

namespace tolp_cli {

// What the report describes; paths as given on the command line.
struct PreprocessRun {
  std::vector<std::string> input;
  std::vector<std::string> output;
  std::vector<std::string> unpaired;
  tolp_internal::PreprocessSettings settings;  // adapters upper-cased
  tolp_internal::PreprocessResult result;
};

// Throws an argument error unless `path` can take a report: a file name
// ending in .json (any case) in a folder that exists. Checked before the
// run, since the report is written after it.
void check_report_path(const std::string& path);

// The files a report at `path` writes: the report, unless `path` is one
// already its MultiQC file, and its General Statistics file; named as the
// messages of the output checks call them.
std::vector<tolp_internal::NamedOutput> report_files(const std::string& path);

// "<folder>/A.json" and "<folder>/A_mqc.json" are both sample "A".
std::string report_sample_name(const std::string& path);

// The report's General Statistics file (cli/multiqc.h), beside it:
// "<folder>/<sample>_tolp_preprocess_general_stats_mqc.json".
std::string general_stats_report_path(const std::string& path);

// The report's MultiQC file: `path` itself when named *_mqc.json.
std::string multiqc_report_path(const std::string& path);

// Writes the report and the MultiQC files as side files (engine/side_files.h:
// all or none, a failure is a WriteError or OpenError naming the file)
// and returns the paths written.
std::vector<std::string> write_preprocess_report(const PreprocessRun& run, const std::string& path);

}  // namespace tolp_cli

#endif
