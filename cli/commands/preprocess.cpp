// tolp preprocess IN [IN2] -o OUT [OUT2]: trimming and filtering of
// single-end reads or pairs in one pass; prints what it counted and, with
// --report, writes it as JSON too.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "commands.h"
#include "ops/preprocess.h"
#include "paths.h"
#include "preprocess_report.h"
#include "run_options.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

struct PreprocessArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
  std::vector<std::string> unpaired;
  std::string report;
  tolp_internal::PreprocessSettings settings;
  RunOptions run;
};

const char* const kMateNames[] = {"R1", "R2"};

// Inf, a whole number of N, or a fraction of the read below 1.
std::string check_max_n(const std::string& text) {
  double value = 0;
  try {
    size_t used = 0;
    value = std::stod(text, &used);
    if (used != text.size()) return "must be a number";
  } catch (const std::exception&) {
    return "must be a number";
  }
  if (!(value >= 0) || (value >= 1 && std::isfinite(value) && value != std::trunc(value)))
    return "must be Inf, a whole number >= 0, or a fraction between 0 and 1";
  return "";
}

std::vector<TsvRow> count_rows(const tolp_internal::PreprocessResult& result) {
  using std::to_string;
  const tolp_internal::RecordCounts& records = result.records;
  std::vector<TsvRow> rows = {{"records", "input", "all", to_string(records.input)},
                              {"records", "output", "all", to_string(records.output)},
                              {"records", "too_short", "all", to_string(records.too_short)},
                              {"records", "too_many_n", "all", to_string(records.too_many_n)}};
  for (size_t m = 0; m < result.mates.size(); ++m) {
    const tolp_internal::MateCounts& mate = result.mates[m];
    const std::string name = kMateNames[m];
    rows.push_back({"mates", "reads_in", name, to_string(mate.reads_in)});
    rows.push_back({"mates", "bases_in", name, to_string(mate.bases_in)});
    rows.push_back({"mates", "reads_out", name, to_string(mate.reads_out)});
    rows.push_back({"mates", "bases_out", name, to_string(mate.bases_out)});
    rows.push_back({"mates", "unpaired_reads", name, to_string(mate.unpaired_reads)});
    rows.push_back({"mates", "unpaired_bases", name, to_string(mate.unpaired_bases)});
    for (size_t s = 0; s < tolp_internal::kTrimStepCount; ++s) {
      rows.push_back({"trimmed_reads", tolp_internal::kTrimStepNames[s], name,
                      to_string(mate.steps[s].reads)});
      rows.push_back({"trimmed_bases", tolp_internal::kTrimStepNames[s], name,
                      to_string(mate.steps[s].bases)});
    }
  }
  for (size_t m = 0; m < result.adapters.size(); ++m)
    for (const tolp_internal::TailCount& tail : result.adapters[m])
      rows.push_back({"adapter_tail", tail.sequence, kMateNames[m], to_string(tail.reads)});
  return rows;
}

}  // namespace

void add_preprocess_command(CLI::App& app) {
  auto args = std::make_shared<PreprocessArguments>();
  tolp_internal::PreprocessSettings& settings = args->settings;
  CLI::App* command = app.add_subcommand(
      "preprocess", "Trim poly-G, low quality and adapters, drop short reads; prints the counts");
  command->add_option("input", args->input, "R1, and R2 for pairs (\"-\" = standard input)")
      ->required()
      ->expected(1, 2);
  command->add_option("-o,--output", args->output, "One output per input (\"-\" = standard output)")
      ->required()
      ->expected(1, 2);
  command->add_option("--adapter", settings.adapter,
                      "3' adapter; give it twice for R1's and R2's of a pair")
      ->expected(1, 2);
  command->add_option("--quality-cutoff", settings.quality_cutoff, "3' quality cutoff (0 = off)")
      ->capture_default_str();
  command->add_option("--quality-cutoff-5", settings.quality_cutoff_5,
                      "5' quality cutoff (0 = off)")
      ->capture_default_str();
  command->add_option("--min-length", settings.min_length, "Shorter reads are dropped (0 = off)")
      ->capture_default_str();
  command->add_option("--max-n", settings.max_n,
                      "Most N a read may hold: a count, or a fraction below 1 (default Inf)")
      ->check(CLI::Validator(check_max_n, "NUMBER"));
  command->add_flag("--poly-g", settings.poly_g, "Trim poly-G tails");
  command->add_option("--error-rate", settings.error_rate, "Adapter search error rate, below 1")
      ->capture_default_str();
  command->add_option("--min-overlap", settings.min_overlap, "Adapter search minimum overlap")
      ->capture_default_str();
  command->add_option("--unpaired", args->unpaired,
                      "Pairs only: where R1 and R2 go whose mate was dropped")
      ->expected(2);
  command->add_option("--report", args->report,
                      "JSON report FILE.json, with its MultiQC part also in FILE_mqc.json");
  add_run_options(*command, args->run);
  command->callback([args] {
    require_one_per_input(args->input, args->output, "--output");
    if (!args->report.empty()) check_report_path(args->report);
    for (std::string& adapter : args->settings.adapter)
      std::transform(adapter.begin(), adapter.end(), adapter.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto input = input_paths(args->input);
    std::vector<std::string> given_outputs = args->output;
    given_outputs.insert(given_outputs.end(), args->unpaired.begin(), args->unpaired.end());
    const auto output = output_paths(args->output);
    const auto unpaired = output_paths(args->unpaired);
    // Only one of all the outputs may be standard output.
    output_paths(given_outputs);
    check_arguments([&] {
      tolp_internal::check_preprocess_arguments(input, output, unpaired, args->settings);
    });
    apply_format_options(args->run);
    const tolp_internal::PreprocessResult result = tolp_internal::preprocess_reads(
        input, output, unpaired, args->settings, args->run.threads);
    print_tsv(table_stream(has_standard_output(given_outputs)),
              {"section", "name", "mate", "value"}, count_rows(result));
    if (!args->report.empty())
      write_preprocess_report({args->input, args->output, args->unpaired, args->settings, result},
                              args->report);
  });
}

}  // namespace tolp_cli
