// tolp filter IN... -o OUT...: keeps the records (one read per input)
// whose every read has good enough qualities; prints kept and dropped.
#include <memory>

#include "commands.h"
#include "engine/side_files.h"
#include "ops/quality_filter.h"
#include "pair_check.h"
#include "paths.h"
#include "run_options.h"
#include "stdout_relay.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

// The defaults work together. By the option texts, a read with 10 bases scoring below 15 still
// passes and one with 11 fails. A score of exactly 15 is not low, and a mean of exactly 20 is good
// enough.
struct FilterArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
  double min_mean_quality = 20;
  int max_low_q_bases = 10;
  int low_q_threshold = 15;
  bool check_pairs = true;
  bool interleaved = false;
  RunOptions run;
};

}  // namespace

void add_filter_command(CLI::App& app) {
  auto args = std::make_shared<FilterArguments>();
  CLI::App* command = app.add_subcommand(
      "filter", "Keep reads (pairs: both mates) of good quality; prints kept and dropped");
  command->add_option("input", args->input, "Input files, mates in step (\"-\" = standard input)")
      ->required();
  command->add_option("-o,--output", args->output, kOneOutputPerInputHelp)
      ->required();
  command->add_option("--min-mean-quality", args->min_mean_quality,
                      "A read whose mean score is below this fails")
      ->capture_default_str();
  command->add_option("--max-low-q-bases", args->max_low_q_bases,
                      "A read with more low bases than this fails")
      ->capture_default_str();
  command->add_option("--low-q-threshold", args->low_q_threshold, "Scores below this are low")
      ->capture_default_str();
  add_pair_check_option(*command, args->check_pairs);
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
  command->callback([args] {
    const RunPaths paths = prepare_one_per_input(args->input, args->output, "--output", args->run,
                                                 true, args->interleaved);
    // Thresholds and paths are checked together before any read is filtered. The parser only makes
    // sure that the values are numbers of the right type.
    check_arguments([&] {
      tolp_internal::check_quality_filter_arguments(paths.input, paths.output,
                                                    args->min_mean_quality, args->max_low_q_bases,
                                                    args->low_q_threshold);
    });
    const tolp_internal::FilterCounts counts = tolp_internal::quality_filter(
        paths.input, paths.output, args->min_mean_quality, args->max_low_q_bases, args->low_q_threshold,
        args->run.threads, args->check_pairs);
    // The counts are part of the call: when they cannot be printed, the
    // reads it wrote go too.
    tolp_internal::CommittedOutputs committed(paths.output);
    // The question is put to the names as typed, where "-" still means standard output, and not to
    // the prepared paths. When the reads go there, the table needs to know, or the two would mix
    // in one stream.
    print_tsv(table_stream(has_standard_output(args->output)), {"label", "records"},
              {{"kept", std::to_string(counts.kept)}, {"dropped", std::to_string(counts.dropped)}});
    // Sits between the table and keep(), so that an exception while the relayed reads are finished
    // still finds the guard in force and the written files are taken back.
    finish_relayed_reads();
    committed.keep();
  });
}

}  // namespace tolp_cli
