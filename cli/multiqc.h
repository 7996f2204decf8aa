// MultiQC custom content the program writes, byte for byte as R's
// tolp_multiqc() (R/multiqc.R): one section per *_mqc.json file, named
// "<folder>/<sample>_<section id>_mqc.json".
#ifndef TOLP_CLI_MULTIQC_H
#define TOLP_CLI_MULTIQC_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/side_files.h"
#include "json_writer.h"

namespace tolp_cli {

// A column of General Statistics; fields left empty are not written.
struct GeneralStatsColumn {
  const char* id;
  const char* title;
  const char* description;
  const char* suffix;  // nullptr: none
  const char* format;
  std::optional<int> max;
  const char* scale;
};

// A sample's figures, one per column; empty ones (figures that do not
// apply) are left out of its row, which MultiQC shows as empty cells.
using GeneralStatsRow = std::vector<std::optional<double>>;

// The text of a General Statistics section with one row per named sample.
std::string general_stats_section(const char* id, const char* name_space,
                                  const std::vector<GeneralStatsColumn>& columns,
                                  const std::vector<std::pair<std::string, GeneralStatsRow>>& rows);

// Where MultiQC files go: `prefix` (the folder, with its final '/', or
// empty for the working folder) and the sample they describe.
struct MultiqcTarget {
  std::string prefix;
  std::string sample;
};

// "<prefix><sample>_<section>_mqc.json".
std::string multiqc_file(const MultiqcTarget& target, const std::string& section);

// --multiqc FOLDER_OR_STEM: an existing folder takes files named after the
// inputs' sample (the first input's file name without its endings and,
// for pairs, without a final _R1, _1, .R1 or .1); any other path is a stem
// "<folder>/<sample>" in an existing folder. Throws an argument error when
// the folder does not exist or the sample is no safe file-name label.
MultiqcTarget multiqc_target(const std::string& folder_or_stem,
                             const std::vector<std::string>& input);

// Refuses a file that is one of `input` (side-file checks, --multiqc
// naming them), then writes all files or none.
void write_multiqc_files(const std::vector<std::string>& input,
                         const std::vector<tolp_internal::SideFile>& files);

}  // namespace tolp_cli

#endif
