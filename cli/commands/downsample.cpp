// tolp downsample IN... -o OUT... --amount F: a share of the records,
// the same ones on every run.
#include <memory>

#include "commands.h"
#include "ops/routing.h"
#include "paths.h"
#include "run_options.h"
#include "stdout_relay.h"

namespace tolp_cli {

namespace {

// The 0 in amount is only a starting value: the option is required, so a share of 0 is used only
// when the user asks for it.
struct DownsampleArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
  double amount = 0;
  bool interleaved = false;
  RunOptions run;
};

}  // namespace

void add_downsample_command(CLI::App& app) {
  auto args = std::make_shared<DownsampleArguments>();
  CLI::App* command = app.add_subcommand("downsample", "Keep a share of the records");
  command->add_option("input", args->input, "Input files, mates in step (\"-\" = standard input)")
      ->required();
  command->add_option("-o,--output", args->output, kOneOutputPerInputHelp)
      ->required();
  command->add_option("--amount", args->amount, "Share of records to keep, 0 to 1")
      ->required();
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
  command->callback([args] {
    const RunPaths paths = prepare_one_per_input(args->input, args->output, "--output", args->run,
                                                 true, args->interleaved);
    // The option itself carries no range check, so the parser lets a number such as 1.5 through.
    // The arguments as a whole are judged here, on the prepared paths and before the run.
    check_arguments(
        [&] { check_downsample_arguments(paths.input, paths.output, args->amount); });
    run_tolp_downsample(paths.input, paths.output, args->amount, args->run.threads);
    // Uses the same prepared paths as the run, and only after it has returned.
    finish_relayed_reads(paths.output);
  });
}

}  // namespace tolp_cli
