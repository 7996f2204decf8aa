/*
 * Turns the --multiqc argument into a target (folder prefix plus sample name), builds the JSON
 * text of a General Statistics section in memory, and writes finished files. A caller resolves the
 * target first, names each file from it with multiqc_file, and hands the files over together at
 * the end. An argument that cannot be used ends in a CLI::ValidationError while the target is
 * made, before a file is named after it.
 */
#include "multiqc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include <CLI/CLI.hpp>

#include "core/name_checks.h"

namespace tolp_cli {

namespace {

// stat() follows symbolic links, so a link to a folder counts as a folder. A failing stat() counts
// as "no folder", whatever the reason.
bool is_folder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only `text` is lowered, so `ending` must be given in lower case. The cast keeps std::tolower
// defined for bytes above 127.
bool ends_with_lower(const std::string& text, const std::string& ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

// Removes at most one ending, the first in list order that matches, and never the whole name:
// ".gz" stays ".gz".
void strip(std::string& name, const std::vector<std::string>& endings) {
  for (const std::string& ending : endings)
    if (name.size() > ending.size() && ends_with_lower(name, ending)) {
      name.resize(name.size() - ending.size());
      return;
    }
}

// "A_R1.fastq.gz" of a pair is sample "A".
std::string sample_of_input(const std::string& path, bool paired) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The compression ending must go first, as it hides the format ending: "B.FQ.ZST" becomes
  // "B.FQ", then "B".
  strip(name, {".gz", ".zst", ".bz2"});
  strip(name, {".fastq", ".fq", ".tolp"});
  // Only endings of the first mate are listed, since multiqc_target passes input[0]. A single
  // "A_1.fq" stays sample "A_1".
  if (paired) strip(name, {"_r1", "_1", ".r1", ".1"});
  return name;
}

}  // namespace

std::string general_stats_section(const char* id, const char* name_space,
                                  const std::vector<GeneralStatsColumn>& columns,
                                  const std::vector<std::pair<std::string, GeneralStatsRow>>& rows) {
  std::ostringstream text;
  JsonWriter json(text);
  json.begin_object();
  json.key("id").value(id);
  json.key("plot_type").value("generalstats");
  json.key("namespace").value(name_space);
  json.key("pconfig").begin_object();
  for (const GeneralStatsColumn& column : columns) {
    json.key(column.id).begin_object();
    json.key("title").value(column.title);
    json.key("description").value(column.description);
    if (column.suffix) json.key("suffix").value(column.suffix);
    json.key("format").value(column.format);
    json.key("min").value(0);
    if (column.max) json.key("max").value(*column.max);
    json.key("scale").value(column.scale);
    json.end_object();
  }
  json.end_object();
  json.key("data").begin_object();
  for (const auto& [sample, figures] : rows) {
    json.key(sample).begin_object();
    // Figures belong to columns by position. A row shorter than `columns` just lacks its last
    // cells.
    for (size_t i = 0; i < columns.size() && i < figures.size(); ++i)
      if (figures[i]) json.key(columns[i].id).value(*figures[i]);
    json.end_object();
  }
  json.end_object();
  json.end_object();
  json.finish();
  return text.str();
}

std::string multiqc_file(const MultiqcTarget& target, const std::string& section) {
  return target.prefix + target.sample + "_" + section + "_mqc.json";
}

MultiqcTarget multiqc_target(const std::string& folder_or_stem,
                             const std::vector<std::string>& input) {
  MultiqcTarget target;
  if (folder_or_stem.empty()) throw CLI::ValidationError("--multiqc must not be empty");
  if (is_folder(folder_or_stem)) {
    // back() needs a non-empty string, which the check above ensures.
    target.prefix = folder_or_stem.back() == '/' ? folder_or_stem : folder_or_stem + "/";
    if (input.empty() || input[0] == "-")
      throw CLI::ValidationError(
          "--multiqc: give a stem FOLDER/SAMPLE to name the sample of standard input");
    // Exactly two inputs count as a pair.
    target.sample = sample_of_input(input[0], input.size() == 2);
  } else {
    const size_t slash = folder_or_stem.find_last_of('/');
    target.prefix = slash == std::string::npos ? "" : folder_or_stem.substr(0, slash + 1);
    // "out/A" gives prefix "out/" and sample "A"; a bare "A" gives an empty prefix, and the folder
    // checked is ".".
    target.sample = folder_or_stem.substr(target.prefix.size());
    std::string folder = target.prefix.empty() ? "." : target.prefix;
    if (folder.size() > 1) folder.pop_back();  // "a/b/" is folder "a/b"; "/" stays
    if (!is_folder(folder))
      throw CLI::ValidationError("--multiqc is in a folder that does not exist: " + folder);
  }
  // Applies to both branches, because a name taken from an input file can also hold characters
  // such as spaces.
  if (!tolp_internal::is_safe_label(target.sample))
    throw CLI::ValidationError("--multiqc: the sample name " + tolp_internal::quoted(target.sample) +
                               " must be letters, digits, '.', '_' and '-', not starting with "
                               "'.'; give a stem FOLDER/SAMPLE");
  return target;
}

void write_multiqc_files(const std::vector<std::string>& input,
                         const std::vector<tolp_internal::SideFile>& files) {
  std::vector<tolp_internal::NamedOutput> named;
  for (const tolp_internal::SideFile& file : files) named.push_back({file.path, "--multiqc", 0});
  // Must come before the writing, so that a clash with an input is found while that input is still
  // intact.
  tolp_internal::check_side_files(input, {}, named);
  tolp_internal::write_side_files(files);
}

}  // namespace tolp_cli
