// tolp preprocess IN [IN2] -o OUT [OUT2]: trimming and filtering of
// single-end reads or pairs in one pass; prints what it counted and, with
// --report, writes it as JSON too.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "commands.h"
#include "engine/side_files.h"
#include "ops/preprocess.h"
#include "paths.h"
#include "preprocess_report.h"
#include "run_options.h"
#include "stdout_relay.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

// Most options write straight into settings. The no_ flags and umi_from are held apart because
// they need translating first, which the callback does before the settings are checked or used.
struct PreprocessArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
  std::vector<std::string> unpaired;
  std::string report;
  tolp_internal::PreprocessSettings settings;
  bool no_adapter = false;
  bool no_indels = false;
  bool no_check_pairs = false;
  std::string umi_from = "none";
  bool interleaved = false;
  RunOptions run;
};

// Indexed by mate number, 0 for R1 and 1 for R2. The loops in count_rows do not test the bound, so
// a result may hold two mates at most, which matches the one or two inputs the command accepts.
const char* const kMateNames[] = {"R1", "R2"};

// Inf, a whole number of N, or a fraction of the read below 1.
std::string check_max_n(const std::string& text) {
  double value = 0;
  try {
    // stod stops at the first character it cannot use and reports how far it got. For "5x" it
    // returns 5 with used at 1 of 2 characters, so the text is refused instead of being read as 5.
    size_t used = 0;
    value = std::stod(text, &used);
    if (used != text.size()) return "must be a number";
  } catch (const std::exception&) {
    // Covers text with no number in it, such as "abc", and numbers too large for a double, for
    // both of which stod throws.
    return "must be a number";
  }
  // Written as !(value >= 0) so that NaN is refused too, as "value < 0" would be false for it.
  // 0.1, 1 and 5 pass, and so does Inf, which is not finite. 1.5 is refused, because it is at
  // least 1 and differs from its truncation, 1.
  if (!(value >= 0) || (value >= 1 && std::isfinite(value) && value != std::trunc(value)))
    return "must be Inf, a whole number >= 0, or a fraction between 0 and 1";
  // An empty string tells CLI11 that the value is valid; any other text becomes the error message.
  return "";
}

// Turns the result into a long table of four cells per row: section, name, mate and value. Counts
// that belong to whole records carry "all" as their mate. The order of the rows is fixed here, so
// moving a loop changes the printed table.
std::vector<TsvRow> count_rows(const tolp_internal::PreprocessResult& result) {
  using std::to_string;
  const tolp_internal::RecordCounts& records = result.records;
  std::vector<TsvRow> rows = {
      {"records", "input", "all", to_string(records.input)},
      {"records", "output", "all", to_string(records.output)},
      {"records", "too_short", "all", to_string(records.too_short)},
      {"records", "too_long", "all", to_string(records.too_long)},
      {"records", "too_many_n", "all", to_string(records.too_many_n)},
      {"records", "low_complexity", "all", to_string(records.low_complexity)}};
  for (size_t m = 0; m < result.mates.size(); ++m) {
    const tolp_internal::MateCounts& mate = result.mates[m];
    const std::string name = kMateNames[m];
    rows.push_back({"mates", "reads_in", name, to_string(mate.reads_in)});
    rows.push_back({"mates", "bases_in", name, to_string(mate.bases_in)});
    rows.push_back({"mates", "reads_out", name, to_string(mate.reads_out)});
    rows.push_back({"mates", "bases_out", name, to_string(mate.bases_out)});
    rows.push_back({"mates", "unpaired_reads", name, to_string(mate.unpaired_reads)});
    rows.push_back({"mates", "unpaired_bases", name, to_string(mate.unpaired_bases)});
    rows.push_back({"mates", "umi_reads", name, to_string(mate.umi_reads)});
    // Step names and step counts share the index s. Each step gives two rows, one of reads and one
    // of bases, even when both are zero.
    for (size_t s = 0; s < tolp_internal::kTrimStepCount; ++s) {
      rows.push_back({"trimmed_reads", tolp_internal::kTrimStepNames[s], name,
                      to_string(mate.steps[s].reads)});
      rows.push_back({"trimmed_bases", tolp_internal::kTrimStepNames[s], name,
                      to_string(mate.steps[s].bases)});
    }
  }
  // A second pass over the mates, so that the adapter_cuts rows of R1 and R2 stay together instead
  // of being split by the rows above.
  for (size_t m = 0; m < result.mates.size(); ++m) {
    const tolp_internal::MateCounts& mate = result.mates[m];
    for (size_t k = 0; k < tolp_internal::kAdapterCutCount; ++k)
      rows.push_back({"adapter_cuts", tolp_internal::kAdapterCutNames[k], kMateNames[m],
                      to_string(mate.cuts[k])});
    // Indel cuts have a counter of their own and no entry in kAdapterCutNames, so their row is
    // added by hand after the named kinds.
    rows.push_back({"adapter_cuts", "indel", kMateNames[m], to_string(mate.indel_cuts)});
  }
  // This list has its own length, separate from that of the mates. When it is empty, the section
  // is simply absent from the table.
  for (size_t m = 0; m < result.adapters_used.size(); ++m) {
    const tolp_internal::AdapterUsed& used = result.adapters_used[m];
    rows.push_back({"adapter_used", "sequence", kMateNames[m], used.sequence});
    rows.push_back({"adapter_used", "source", kMateNames[m], used.source});
    rows.push_back({"adapter_used", "name", kMateNames[m], used.name});
  }
  // Here the name column holds data, the tail's sequence, so the number of rows depends on the
  // reads. A mate without tails adds none.
  for (size_t m = 0; m < result.adapters.size(); ++m)
    for (const tolp_internal::TailCount& tail : result.adapters[m])
      rows.push_back({"adapter_tail", tail.sequence, kMateNames[m], to_string(tail.reads)});
  return rows;
}

// The UMI and fixed-trimming options: what users know from fastp and
// UMI-tools.
void add_umi_and_trim_options(CLI::App& command, PreprocessArguments& args) {
  // The options registered below keep references into these settings, so args has to live until
  // parsing is over. The command's shared pointer sees to that.
  tolp_internal::PreprocessSettings& settings = args.settings;
  // The names must be typed exactly as listed, since no case filter is given. "none" is missing
  // from the list on purpose of the default: it stands for the option being left out, and the
  // check runs only on values given.
  CLI::Option* from =
      command
          .add_option("--umi-from", args.umi_from,
                      "Move a UMI into the read names (after \"_\" in the first word), read "
                      "from the start of R1, of R2, or of index reads (--umi-index)")
          ->check(CLI::IsMember({"R1", "R2", "index"}));
  CLI::Option* length =
      command.add_option("--umi-length", settings.umi.length, "Bases of the UMI, 1 to 64");
  // The two options need each other, so either one alone is a parse error. This is set after both
  // exist, because needs() takes the other option's pointer.
  from->needs(length);
  length->needs(from);
  command.add_option("--umi-skip", settings.umi.skip,
                     "Bases before the UMI, removed from R1 or R2 with it")
      ->capture_default_str()
      ->needs(from);
  // Only the presence of --umi-from is required here. The parser does not compare its value, so
  // --umi-from R1 with an index file gets past this point.
  command.add_option("--umi-index", settings.umi.index,
                     "Index reads (I1) read in step with the inputs, for --umi-from index")
      ->needs(from);
  command
      .add_option("--trim-front", settings.trim_front,
                  "Bases cut off the 5' end of every read first; give two for R1's and R2's")
      ->expected(1, 2)
      ->capture_default_str();
  command
      .add_option("--trim-tail", settings.trim_tail,
                  "Bases cut off the 3' end of every read first; give two for R1's and R2's")
      ->expected(1, 2)
      ->capture_default_str();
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
  command->add_option("-o,--output", args->output, kOneOutputPerInputHelp)
      ->required()
      ->expected(1, 2);
  // The pointer is kept so that --no-adapter can exclude this option. Giving both ends in a parse
  // error, and the callback never has to choose between them.
  CLI::Option* adapter =
      command
          ->add_option("--adapter", settings.adapter,
                       "3' adapter; give it twice for R1's and R2's of a pair (default: "
                       "detected from the first reads)")
          ->expected(1, 2);
  command
      ->add_flag("--no-adapter", args->no_adapter,
                 "No adapter trimming at all: neither the adapter nor the mates' overlap")
      ->excludes(adapter);
  command->add_flag("--no-indels", args->no_indels,
                    "Adapter matches allow substitutions only, no insertions or deletions");
  command->add_flag("--no-check-pairs", args->no_check_pairs,
                    "Pairs: do not check that the mates' names agree and both inputs end together");
  command->add_option("--quality-cutoff", settings.quality_cutoff, "3' quality cutoff (0 = off)")
      ->capture_default_str();
  command->add_option("--quality-cutoff-5", settings.quality_cutoff_5,
                      "5' quality cutoff (0 = off)")
      ->capture_default_str();
  command->add_option("--min-length", settings.min_length, "Shorter reads are dropped (0 = off)")
      ->capture_default_str();
  command->add_option("--max-length", settings.max_length,
                      "Longer reads after trimming are dropped (default Inf)");
  command->add_option("--low-complexity", settings.low_complexity,
                      "Drop reads whose share of bases that differ from the next is below "
                      "this, in (0, 1]; fastp suggests 0.3 (default 0 = off)");
  // The validator sees the text as typed, before it is converted and stored in settings.max_n.
  // "NUMBER" is the type shown in the help.
  command->add_option("--max-n", settings.max_n,
                      "Most N a read may hold: a count, or a fraction below 1 (default Inf)")
      ->check(CLI::Validator(check_max_n, "NUMBER"));
  command->add_flag("--poly-g", settings.poly_g, "Trim poly-G tails");
  command->add_option("--error-rate", settings.error_rate, "Adapter search error rate, below 1")
      ->capture_default_str();
  command->add_option("--min-overlap", settings.min_overlap, "Adapter search minimum overlap")
      ->capture_default_str();
  command->add_option("--unpaired", args->unpaired,
                      "Pairs only: where R1 and R2 go whose mate was dropped (one path with "
                      "--interleaved)")
      ->expected(1, 2);
  command->add_option("--report", args->report,
                      "JSON report FILE.json, with its MultiQC part also in FILE_mqc.json");
  add_umi_and_trim_options(*command, *args);
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
  command->callback([args] {
    // All three lists are treated alike, and before the count comparison below, so that one
    // interleaved path for input and output counts the same on both sides.
    name_for_both_mates(args->input, args->interleaved, "input");
    name_for_both_mates(args->output, args->interleaved, "--output");
    name_for_both_mates(args->unpaired, args->interleaved, "--unpaired");
    require_one_per_input(args->input, args->output, "--output");
    // Checked before any reads are processed, so an unusable report path does not cost a whole
    // run.
    if (!args->report.empty()) check_report_path(args->report);
    tolp_internal::PreprocessSettings& settings = args->settings;
    // Changes the stored settings themselves, so "acgt" is searched for as "ACGT" and the report
    // is given the upper-case form too. The cast through unsigned char is needed because toupper
    // is undefined for negative values.
    for (std::string& adapter : settings.adapter)
      std::transform(adapter.begin(), adapter.end(), adapter.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Tested in this order: the flag switches trimming off, an empty list means that the adapter
    // is to be detected, and anything else was given by the user.
    settings.adapter_choice = args->no_adapter          ? tolp_internal::AdapterChoice::off
                              : settings.adapter.empty() ? tolp_internal::AdapterChoice::detect
                                                         : tolp_internal::AdapterChoice::given;
    settings.indels = !args->no_indels;
    settings.check_pairs = !args->no_check_pairs;
    settings.umi.from = tolp_internal::umi_source_named(args->umi_from);
    // The index reads are an input too: standard input serves one of all.
    std::vector<std::string> given_inputs = args->input;
    // Added last, so that it can be taken off the end again. For R1, R2 and an index file the list
    // has three entries, and the third is the index.
    if (!settings.umi.index.empty()) given_inputs.push_back(settings.umi.index);
    std::vector<std::string> input = input_paths(given_inputs, args->interleaved);
    // A copy, because the index path is replaced below by the one input_paths returned.
    // args->settings keeps the name as typed, and that version goes into the report.
    tolp_internal::PreprocessSettings run_settings = settings;
    if (!settings.umi.index.empty()) {
      // Relies on the index having been added last. The pop_back is needed as well, or the index
      // reads would be taken for another mate.
      run_settings.umi.index = input.back();
      input.pop_back();
    }
    std::vector<std::string> given_outputs = args->output;
    // The names as typed for both kinds of output, kept for the question about standard output
    // when the table is printed.
    given_outputs.insert(given_outputs.end(), args->unpaired.begin(), args->unpaired.end());
    const auto output = interleaved_output_paths(args->output);
    const auto unpaired = interleaved_output_paths(args->unpaired);
    refuse_standard_output_in_both(args->output, args->unpaired, "--unpaired");
    // Ties each path to the option it came from, for the side file check below.
    std::vector<tolp_internal::NamedOutput> named = tolp_internal::named_outputs("--output", output);
    for (const auto& path : tolp_internal::named_outputs("--unpaired", unpaired))
      named.push_back(path);
    // The index was taken out of input, so it is put back here. Without it the report files would
    // not be compared with the index file.
    std::vector<std::string> run_input = input;
    if (!run_settings.umi.index.empty()) run_input.push_back(run_settings.umi.index);
    // Both checks run before preprocess_reads, and on the converted paths. The side file check is
    // needed only when a report was asked for.
    check_arguments([&] {
      tolp_internal::check_preprocess_arguments(input, output, unpaired, run_settings);
      if (!args->report.empty())
        tolp_internal::check_side_files(run_input, named, report_files(args->report));
    });
    apply_format_options(args->run);
    // Must get run_settings, not settings: only the copy has the converted index path.
    const tolp_internal::PreprocessResult result = tolp_internal::preprocess_reads(
        input, output, unpaired, run_settings, args->run.threads);
    // The report and the counts are part of the call: when either fails,
    // so does the call, and the reads it wrote go too.
    std::vector<std::string> written = output;
    // Reads whose mate was dropped belong to the same call, so their files stand or fall with the
    // main outputs.
    written.insert(written.end(), unpaired.begin(), unpaired.end());
    tolp_internal::CommittedOutputs committed(written);
    // The report's files join the guard as soon as they are written, so a table that cannot be
    // printed removes them along with the reads.
    if (!args->report.empty())
      committed.add(write_preprocess_report(
          {args->input, args->output, args->unpaired, args->settings, result}, args->report));
    // given_outputs includes the unpaired names, so the table also makes way when only the
    // unpaired reads go to standard output.
    print_tsv(table_stream(has_standard_output(given_outputs)),
              {"section", "name", "mate", "value"}, count_rows(result));
    finish_relayed_reads();
    // Follows the report, the table and the relay, as a failure in any of them has to undo the
    // whole call.
    committed.keep();
  });
}

}  // namespace tolp_cli
