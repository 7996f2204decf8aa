// tolp trim-5p IN... -o OUT... -a ADAPTER...: the first adapter found at
// the very start of the first input's read is cut off (tolp_trim_adapters);
// prints the records per adapter.
#include <memory>

#include "commands.h"
#include "engine/side_files.h"
#include "label_table.h"
#include "ops/trim.h"
#include "paths.h"
#include "run_options.h"
#include "stdout_relay.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

struct Trim5pArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
  std::vector<std::string> adapters;
  int max_distance = 0;
  bool discard_untrimmed = false;
  bool interleaved = false;
  RunOptions run;
};

}  // namespace

void add_trim_5p_command(CLI::App& app) {
  auto args = std::make_shared<Trim5pArguments>();
  CLI::App* command = app.add_subcommand(
      "trim-5p", "Cut an adapter (an inline barcode or primer) off the start of the first read; "
                 "prints the records per adapter");
  command->add_option("input", args->input,
                      "Input files, mates in step; the first one is trimmed (\"-\" = standard "
                      "input)")
      ->required();
  command->add_option("-o,--output", args->output, kOneOutputPerInputHelp)
      ->required();
  command->add_option("-a,--adapter", args->adapters,
                      "Adapters, tried in this order; repeat or list several")
      ->required();
  command->add_option("--max-distance", args->max_distance,
                      "Substitutions allowed between an adapter and the read's start")
      ->capture_default_str();
  command->add_flag("--discard-untrimmed", args->discard_untrimmed,
                    "Drop the records (pairs: both mates) where no adapter matched");
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
  command->callback([args] {
    const RunPaths paths = prepare_one_per_input(args->input, args->output, "--output", args->run,
                                                 true, args->interleaved);
    const tolp_internal::LabelCounts counts =
        tolp_internal::trim_adapters(paths.input, paths.output, args->adapters,
                                     args->max_distance, args->discard_untrimmed, args->run.threads);
    // The counts are part of the call: when they cannot be printed, the
    // reads it wrote go too.
    tolp_internal::CommittedOutputs committed(paths.output);
    print_label_counts(table_stream(has_standard_output(args->output)), "adapter", counts);
    finish_relayed_reads();
    committed.keep();
  });
}

}  // namespace tolp_cli
