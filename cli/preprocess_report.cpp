/*
 * Writes the JSON report of a preprocess run, with the MultiQC files that go with it. The names of
 * the other files and of the sample are all derived from the report's path, so check_report_path
 * should pass before the rest is used. The report holds the settings, the result tables and a
 * MultiQC table section in one object; that section also goes into a file of its own unless the
 * report's name already ends in "_mqc.json". The contents are built in memory first and then
 * written together. The column tables and the functions that compute their figures are linked only
 * by position.
 */
#include "preprocess_report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "engine/side_files.h"
#include "json_writer.h"
#include "multiqc.h"

#ifndef TOLP_VERSION
#error "TOLP_VERSION must be defined by the build"
#endif

namespace tolp_cli {

namespace {

using tolp_internal::kTrimStepCount;
using tolp_internal::kTrimStepNames;

// Indexed by the position of a mate in the result's vectors, which therefore hold two mates at
// most.
const char* const kMateNames[] = {"R1", "R2"};

// Ignores the case of `name`, so "A.JSON" passes. kEnding itself must stay in lower case, as only
// the other side is lowered.
bool ends_with_json(const std::string& name) {
  static const std::string kEnding = ".json";
  if (name.size() < kEnding.size()) return false;
  return std::equal(kEnding.begin(), kEnding.end(), name.end() - kEnding.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Compares exact case, unlike ends_with_json: "A_MQC.JSON" does not end with "_mqc.json" here.
bool ends_with(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // A path ending in '/' gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/r.json" the text before the slash is empty, which is no usable folder, so the root is
  // named outright. "a/b.json" gives "a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A MultiQC table column of the section.
struct Column {
  // Used as the key in both "headers" and "data", which is how MultiQC matches a figure to its
  // column.
  const char* id;
  const char* title;
  const char* description;
  const char* suffix;  // nullptr = none
  const char* format;  // nullptr = text
  std::optional<int> max;
  // True keeps the column out of the table at first; MultiQC lets the reader switch it on.
  bool hidden = false;
};

// multiqc_figures returns one entry per column in this same order, and write_multiqc_members
// indexes this array by the position of the figure. A column added, removed or moved here needs
// the same change there.
const Column kColumns[] = {
    {"records_in", "Reads in", "Reads in the input (pairs, for paired input)", nullptr,
     "{:,.0f}", std::nullopt},
    {"records_out", "Reads out", "Reads (pairs) written to the outputs", nullptr, "{:,.0f}",
     std::nullopt},
    {"percent_kept", "% kept", "Share of the reads (pairs) kept", "%", "{:,.1f}", 100},
    {"percent_bases_trimmed", "% bases trimmed", "Share of the input bases removed by trimming",
     "%", "{:,.1f}", 100},
    {"too_short", "Too short", "Reads (pairs) dropped as too short after trimming", nullptr,
     "{:,.0f}", std::nullopt},
    {"too_many_n", "Too many N", "Reads (pairs) dropped for their N bases", nullptr, "{:,.0f}",
     std::nullopt},
    {"too_long", "Too long", "Reads (pairs) dropped as too long after trimming", nullptr,
     "{:,.0f}", std::nullopt},
    {"low_complexity", "Low complexity",
     "Reads (pairs) dropped for too few bases that differ from the next", nullptr, "{:,.0f}",
     std::nullopt},
    {"percent_read_through", "% read-through",
     "Share of the pairs whose mates ran into the adapter", "%", "{:,.1f}", 100},
    {"adapter", "Adapter",
     "The adapter of each mate and how it was chosen (given, or detected from the mates' "
     "overlap, a known adapter or shared read ends)",
     nullptr, nullptr, std::nullopt},
    {"percent_adapter_overlap", "% cut by overlap",
     "Share of the reads cut where the mates' overlap showed the insert's end", "%", "{:,.1f}",
     100},
    {"percent_adapter_match", "% cut at adapter",
     "Share of the reads cut at an adapter match of their own or of their mate", "%", "{:,.1f}",
     100},
    {"percent_short_end", "% 1-3 bases at end",
     "Share of the reads cut at 1 to 3 adapter bases at their very end", "%", "{:,.2f}", 100,
     true},
    {"percent_indel", "% indel matches",
     "Share of the reads cut at an adapter match with an insertion or deletion", "%", "{:,.2f}",
     100, true},
};

// "TruSeq Adapter, Read 1 (overlap)", one such per mate, "R1: ...; R2: ..."
// for pairs; a sequence stands for an adapter without a name.
std::string adapter_label(const std::vector<tolp_internal::AdapterUsed>& used) {
  std::string label;
  for (size_t m = 0; m < used.size(); ++m) {
    if (m > 0) label += "; ";
    // The mate is named only when there are two, so single reads get the bare label.
    if (used.size() > 1) label += std::string(kMateNames[m]) + ": ";
    // These two sources have no adapter to name, so the word itself is the label, without
    // parentheses.
    if (used[m].source == "none" || used[m].source == "off") {
      label += used[m].source;
      continue;
    }
    label += (used[m].name.empty() ? used[m].sequence : used[m].name) + " (" + used[m].source + ")";
  }
  return label;
}

// A share in percent; none when there is nothing to share.
std::optional<double> percent(uint64_t part, uint64_t whole) {
  // 1 of 4 gives 25. With nothing to divide by, the result is empty and its cell is left out,
  // where a division would give NaN.
  if (whole == 0) return std::nullopt;
  return 100 * static_cast<double>(part) / static_cast<double>(whole);
}

// The sample's figures, one per column in the order of kColumns; those
// that do not apply are left empty and out of the row.
std::vector<std::optional<double>> multiqc_figures(const tolp_internal::PreprocessResult& result) {
  // Two kinds of denominators are used below: records (a pair counts once) for kept and
  // read-through, and reads or bases summed over the mates for the trimming and cut shares.
  const tolp_internal::RecordCounts& records = result.records;
  uint64_t bases_in = 0, bases_trimmed = 0, read_through = 0;
  for (const tolp_internal::MateCounts& mate : result.mates) {
    bases_in += mate.bases_in;
    // Adds up the bases of all trimming steps over both mates, to be set against all input bases.
    for (const tolp_internal::StepCount& step : mate.steps) bases_trimmed += step.bases;
    // Takes the larger of the mates' counts, not their sum, because the share is one of pairs.
    // With 40 and 38 such reads in 100 pairs it is 40 %, where the sum would give 78 %.
    read_through = std::max(read_through, mate.steps[tolp_internal::kReadThrough].reads);
  }
  std::optional<double> read_through_share;
  // Stays empty for single reads, so that the table has no read-through cell instead of a 0.
  if (result.paired) read_through_share = percent(read_through, records.input);
  uint64_t reads_in = 0, overlap = 0, matched = 0, short_end = 0, indel = 0;
  for (const tolp_internal::MateCounts& mate : result.mates) {
    reads_in += mate.reads_in;
    overlap += mate.cuts[tolp_internal::kCutOverlap];
    // Four kinds count as a match, short ends among them; overlap cuts are kept apart.
    for (const auto kind : {tolp_internal::kCutMates, tolp_internal::kCutAdapter,
                            tolp_internal::kCutPartial, tolp_internal::kCutShortEnd})
      matched += mate.cuts[kind];
    // Already part of `matched`, so the "% 1-3 bases at end" column is a subset of "% cut at
    // adapter" and the two must not be added up.
    short_end += mate.cuts[tolp_internal::kCutShortEnd];
    indel += mate.indel_cuts;
  }
  // Must have the length and order of kColumns. The empty entry holds the place of the text column
  // "adapter"; without it each later figure would land one column too early.
  return {static_cast<double>(records.input),
          static_cast<double>(records.output),
          percent(records.output, records.input),
          percent(bases_trimmed, bases_in),
          static_cast<double>(records.too_short),
          static_cast<double>(records.too_many_n),
          static_cast<double>(records.too_long),
          static_cast<double>(records.low_complexity),
          read_through_share,
          std::nullopt,  // the adapter's label, text
          percent(overlap, reads_in),
          percent(matched, reads_in),
          percent(short_end, reads_in),
          percent(indel, reads_in)};
}

// Adds members to an object the caller has opened and will close. It serves both the report and
// the separate MultiQC file, so the two hold the same section.
void write_multiqc_members(JsonWriter& json, const PreprocessRun& run, const std::string& sample) {
  json.key("id").value("tolp_preprocess");
  json.key("section_name").value("tolp preprocess");
  json.key("description").value("Reads kept, removed and trimmed by tolp_preprocess().");
  json.key("plot_type").value("table");
  json.key("pconfig").begin_object();
  json.key("id").value("tolp_preprocess_table");
  json.key("title").value("tolp preprocess");
  json.key("namespace").value("tolp");
  json.end_object();
  json.key("headers").begin_object();
  for (const Column& column : kColumns) {
    json.key(column.id).begin_object();
    json.key("title").value(column.title);
    json.key("description").value(column.description);
    // Suffix, format, minimum and maximum make sense for numbers only; a text column gets just its
    // title and description.
    if (column.format) {
      if (column.suffix) json.key("suffix").value(column.suffix);
      json.key("format").value(column.format);
      json.key("min").value(0);
      if (column.max) json.key("max").value(*column.max);
      if (column.hidden) json.key("hidden").value(true);
    }
    json.end_object();
  }
  json.end_object();
  // Two objects are opened here, "data" and the sample's row inside it; both are closed together
  // after the loop.
  json.key("data").begin_object().key(sample).begin_object();
  const auto figures = multiqc_figures(run.result);
  for (size_t i = 0; i < figures.size(); ++i) {
    // A column without a format is the text one and takes the label. Its figure is empty, so the
    // line below does not write the same key again. Without adapters_used the cell is left out.
    if (!kColumns[i].format && !run.result.adapters_used.empty())
      json.key(kColumns[i].id).value(adapter_label(run.result.adapters_used));
    if (figures[i]) json.key(kColumns[i].id).value(*figures[i]);
  }
  json.end_object().end_object();
}

// Matched by position with the row in general_stats: reads, percent kept, percent adapter.
const std::vector<GeneralStatsColumn> kGeneralStatsColumns = {
    {"reads", "Reads in", "Reads (pairs, for paired input) in the input of tolp preprocess",
     nullptr, "{:,.0f}", std::nullopt, "Blues"},
    {"percent_kept", "% Kept", "Share of the reads (pairs) tolp preprocess kept", "%", "{:,.1f}",
     100, "RdYlGn"},
    {"percent_adapter", "% Adapter",
     "Share of the reads tolp preprocess cut at an adapter (by the mates' overlap or an adapter "
     "match)",
     "%", "{:,.1f}", 100, "OrRd"},
};

// The sample's row of General Statistics, as R's preprocess_general_stats().
std::string general_stats(const tolp_internal::PreprocessResult& result, const std::string& sample) {
  // Sums overlap cuts and the four match kinds, so this share equals "% cut by overlap" plus "%
  // cut at adapter" of the report's table. With 10 overlap and 30 match cuts in 200 reads it is 20
  // %. Reads of both mates count in the denominator, whereas the first two figures count records.
  uint64_t reads_in = 0, adapter_reads = 0;
  for (const tolp_internal::MateCounts& mate : result.mates) {
    reads_in += mate.reads_in;
    for (const auto kind : {tolp_internal::kCutOverlap, tolp_internal::kCutMates,
                            tolp_internal::kCutAdapter, tolp_internal::kCutPartial,
                            tolp_internal::kCutShortEnd})
      adapter_reads += mate.cuts[kind];
  }
  const tolp_internal::RecordCounts& records = result.records;
  const GeneralStatsRow row = {static_cast<double>(records.input),
                               percent(records.output, records.input),
                               percent(adapter_reads, reads_in)};
  return general_stats_section("tolp_preprocess_general_stats", "tolp preprocess",
                               kGeneralStatsColumns, {{sample, row}});
}

// These words are what the report shows as "adapter_choice". A value that is neither `detect` nor
// `given` is reported as "off".
const char* adapter_choice_name(tolp_internal::AdapterChoice choice) {
  switch (choice) {
    case tolp_internal::AdapterChoice::detect: return "detect";
    case tolp_internal::AdapterChoice::given: return "given";
    default: return "off";
  }
}

// null without a UMI; the index reads' path only when it is read from them.
void write_umi(JsonWriter& json, const tolp_internal::UmiSettings& umi) {
  // The key is written in both cases, so that a reader of the report finds "umi" as either null or
  // an object. Each path below must follow it with exactly one value.
  json.key("umi");
  if (umi.from == tolp_internal::UmiSource::none) {
    json.null();
    return;
  }
  json.begin_object();
  json.key("from").value(tolp_internal::umi_source_name(umi.from));
  json.key("length").value(umi.length);
  json.key("skip").value(umi.skip);
  if (umi.from == tolp_internal::UmiSource::index) json.key("index").value(umi.index);
  json.end_object();
}

// Adds the settings as one nested object to the report, which must be open. The member names are
// part of the report's format, so renaming one changes what its readers must look for.
void write_settings(JsonWriter& json, const tolp_internal::PreprocessSettings& settings) {
  json.key("settings").begin_object();
  json.key("adapter").strings(settings.adapter);
  json.key("quality_cutoff").value(settings.quality_cutoff);
  json.key("quality_cutoff_5").value(settings.quality_cutoff_5);
  json.key("min_length").value(settings.min_length);
  json.key("max_n").value(settings.max_n);  // Inf, no limit, is null
  json.key("poly_g").value(settings.poly_g);
  json.key("error_rate").value(settings.error_rate);
  json.key("min_overlap").value(settings.min_overlap);
  json.key("indels").value(settings.indels);
  json.key("check_pairs").value(settings.check_pairs);
  // An array with one number per entry of the setting, written in the order given.
  json.key("trim_front").begin_array(true);
  for (const int bases : settings.trim_front) json.value(bases);
  json.end_array();
  json.key("trim_tail").begin_array(true);
  for (const int bases : settings.trim_tail) json.value(bases);
  json.end_array();
  json.key("max_length").value(settings.max_length);  // Inf, no limit, is null
  json.key("low_complexity").value(settings.low_complexity);
  write_umi(json, settings.umi);
  json.key("adapter_choice").value(adapter_choice_name(settings.adapter_choice));
  json.end_object();
}

// The tables of the result as arrays of rows, named like the columns of
// the R result's data frames.
void write_tables(JsonWriter& json, const tolp_internal::PreprocessResult& result) {
  // Adds six members to the open report object. Most tables have a row per mate with its name in
  // "mate"; the trimming and adapter-cut tables instead have a row per step or kind, with the
  // mates as columns.
  const tolp_internal::RecordCounts& records = result.records;
  json.key("records").begin_object();
  json.key("input").value(records.input);
  json.key("output").value(records.output);
  json.key("too_short").value(records.too_short);
  json.key("too_long").value(records.too_long);
  json.key("too_many_n").value(records.too_many_n);
  json.key("low_complexity").value(records.low_complexity);
  json.end_object();
  json.key("mates").begin_array();
  for (size_t m = 0; m < result.mates.size(); ++m) {
    const tolp_internal::MateCounts& mate = result.mates[m];
    json.begin_object();
    json.key("mate").value(kMateNames[m]);
    json.key("reads_in").value(mate.reads_in);
    json.key("bases_in").value(mate.bases_in);
    json.key("reads_out").value(mate.reads_out);
    json.key("bases_out").value(mate.bases_out);
    json.key("unpaired_reads").value(mate.unpaired_reads);
    json.key("unpaired_bases").value(mate.unpaired_bases);
    json.key("umi_reads").value(mate.umi_reads);
    json.end_object();
  }
  json.end_array();
  json.key("trimming").begin_array();
  // The steps are the outer loop, so a row reads like step, reads_R1, bases_R1, reads_R2,
  // bases_R2; the R2 members are missing for single reads. Steps that trimmed nothing still get
  // their row.
  for (size_t s = 0; s < kTrimStepCount; ++s) {
    json.begin_object();
    json.key("step").value(kTrimStepNames[s]);
    for (size_t m = 0; m < result.mates.size(); ++m) {
      json.key(std::string("reads_") + kMateNames[m]).value(result.mates[m].steps[s].reads);
      json.key(std::string("bases_") + kMateNames[m]).value(result.mates[m].steps[s].bases);
    }
    json.end_object();
  }
  json.end_array();
  json.key("adapter_used").begin_array();
  // Loops over adapters_used and not over the mates, so an empty list gives an empty array.
  for (size_t m = 0; m < result.adapters_used.size(); ++m) {
    const tolp_internal::AdapterUsed& used = result.adapters_used[m];
    json.begin_object();
    json.key("mate").value(kMateNames[m]);
    json.key("sequence").value(used.sequence);
    json.key("source").value(used.source);
    json.key("name").value(used.name);
    json.key("reads").value(used.reads);
    json.key("sampled").value(used.sampled);
    json.end_object();
  }
  json.end_array();
  json.key("adapter_cuts").begin_array();
  // Goes one past the last cut kind on purpose: the extra round writes the "indel" row, whose
  // count is a member of its own and not part of `cuts`. In that round neither kAdapterCutNames
  // nor `cuts` is indexed, since the conditionals evaluate only the chosen side.
  for (size_t k = 0; k <= tolp_internal::kAdapterCutCount; ++k) {
    json.begin_object();
    const bool indel = k == tolp_internal::kAdapterCutCount;
    json.key("kind").value(indel ? "indel" : tolp_internal::kAdapterCutNames[k]);
    for (size_t m = 0; m < result.mates.size(); ++m)
      json.key(std::string("reads_") + kMateNames[m])
          .value(indel ? result.mates[m].indel_cuts : result.mates[m].cuts[k]);
    json.end_object();
  }
  json.end_array();
  json.key("adapters").begin_array();
  // Flattens one list per mate into a single array; the mate's name in each row tells them apart.
  // A mate with an empty list adds no rows.
  for (size_t m = 0; m < result.adapters.size(); ++m)
    for (const tolp_internal::TailCount& tail : result.adapters[m]) {
      json.begin_object();
      json.key("mate").value(kMateNames[m]);
      json.key("sequence").value(tail.sequence);
      json.key("reads").value(tail.reads);
      json.end_object();
    }
  json.end_array();
}

}  // namespace

void check_report_path(const std::string& path) {
  const std::string name = base_name(path);
  // ".json" alone has 5 characters and is refused, as it would leave no sample name; "a.json" is
  // the shortest kind of name that passes.
  if (name.size() <= 5 || !ends_with_json(name))
    throw CLI::ValidationError("--report must be one path ending in .json");
  struct stat info {};
  // Only looks at the folder and neither creates it nor opens the report, so it can run before the
  // work starts.
  const std::string folder = folder_of(path);
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw CLI::ValidationError("--report is in a folder that does not exist: " + folder);
}

// Lists the files write_preprocess_report writes, in the same order, each with the words that name
// it in messages. A file added to one of the two functions must be added to the other.
std::vector<tolp_internal::NamedOutput> report_files(const std::string& path) {
  std::vector<tolp_internal::NamedOutput> files = {{path, "--report", 0}};
  const std::string multiqc_path = multiqc_report_path(path);
  // A report already named "*_mqc.json" is its own MultiQC file and must not appear twice.
  if (multiqc_path != path) files.push_back({multiqc_path, "the MultiQC file of --report", 0});
  files.push_back({general_stats_report_path(path), "the General Statistics file of --report", 0});
  return files;
}

// "out/S1.json" and "out/S1_mqc.json" both give "S1", so the sample has the same name whichever
// form the report's path takes.
std::string report_sample_name(const std::string& path) {
  std::string stem = base_name(path);
  if (ends_with_json(stem)) stem.resize(stem.size() - 5);
  // The size check keeps a stem that is just "_mqc" from becoming empty.
  if (stem.size() > 4 && ends_with(stem, "_mqc")) stem.resize(stem.size() - 4);
  return stem;
}

std::string general_stats_report_path(const std::string& path) {
  // The prefix is what remains before the file name, slash included: "out/S1.json" has 11
  // characters, 7 of them in the name, which leaves "out/". The file is then
  // "out/S1_tolp_preprocess_general_stats_mqc.json". A bare name gives an empty prefix.
  const MultiqcTarget target = {path.substr(0, path.size() - base_name(path).size()),
                                report_sample_name(path)};
  return multiqc_file(target, "tolp_preprocess_general_stats");
}

std::string multiqc_report_path(const std::string& path) {
  // Has to be tested first: "A_mqc.json" also ends in ".json" and would otherwise become
  // "A_mqc_mqc.json".
  if (ends_with(path, "_mqc.json")) return path;
  if (!ends_with_json(path)) return path + "_mqc.json";
  // Cuts the 5 characters of ".json" in whatever case, so "A.JSON" gives "A_mqc.json".
  return path.substr(0, path.size() - 5) + "_mqc.json";
}

// Returns the paths of the files written, the report first. The sample name is taken from the path
// once and used in each of the files, so that MultiQC puts their figures on the same row.
std::vector<std::string> write_preprocess_report(const PreprocessRun& run, const std::string& path) {
  const std::string sample = report_sample_name(path);
  std::ostringstream report;
  JsonWriter json(report);
  json.begin_object();
  json.key("sample").value(sample);
  json.key("tolp_version").value(TOLP_VERSION);
  json.key("paired").value(run.result.paired);
  json.key("input").strings(run.input);
  json.key("output").strings(run.output);
  json.key("unpaired").strings(run.unpaired);
  write_settings(json, run.settings);
  write_tables(json, run.result);
  // The MultiQC members sit at the top level beside the report's own, which lets a report named
  // "*_mqc.json" serve as both.
  write_multiqc_members(json, run, sample);
  json.end_object();
  // The text is read from the stream only after finish().
  json.finish();
  std::vector<tolp_internal::SideFile> files = {{path, report.str()}};

  const std::string multiqc_path = multiqc_report_path(path);
  // The separate file holds the MultiQC members alone, without settings and tables.
  if (multiqc_path != path) {
    std::ostringstream section;
    JsonWriter multiqc(section);
    multiqc.begin_object();
    write_multiqc_members(multiqc, run, sample);
    multiqc.end_object();
    multiqc.finish();
    files.push_back({multiqc_path, section.str()});
  }
  files.push_back({general_stats_report_path(path), general_stats(run.result, sample)});
  // All contents are complete by now and go out in one call, so an error while building one of
  // them leaves no file behind.
  tolp_internal::write_side_files(files);
  std::vector<std::string> written;
  for (const tolp_internal::SideFile& file : files) written.push_back(file.path);
  return written;
}

}  // namespace tolp_cli
