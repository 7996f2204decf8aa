// tolp concat IN... -o OUT: the inputs one after the other in one file.
// Ctrl-C, SIGTERM or SIGHUP removes the output; a file already under its
// name stays as it was.
#include <memory>

#include "commands.h"
#include "core/options.h"
#include "engine/concat.h"
#include "interrupt.h"
#include "paths.h"
#include "run_options.h"

namespace tolp_cli {

namespace {

struct ConcatArguments {
  std::vector<std::string> input;
  std::string output;
  RunOptions run;
};

}  // namespace

void add_concat_command(CLI::App& app) {
  auto args = std::make_shared<ConcatArguments>();
  CLI::App* command = app.add_subcommand("concat", "Join files of reads into one");
  command->add_option("input", args->input, "Input files, in order (\"-\" = standard input)")
      ->required();
  command->add_option("-o,--output", args->output, "The output (\"-\" = standard output)")
      ->required();
  add_run_options(*command, args->run);
  command->callback([args] {
    const auto input = input_paths(args->input);
    const auto output = output_paths({args->output});
    apply_format_options(args->run);
    run_interruptible(tolp_internal::config_from_options(false, 0),
                      [&](const tolp::TolpRunConfig& config) {
                        tolp_concat(input, output[0], args->run.threads, config);
                      });
  });
}

}  // namespace tolp_cli
