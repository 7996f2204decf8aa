// tolp convert IN... -o OUT...: each input rewritten in the format of its
// output's ending.
#include <memory>

#include "commands.h"
#include "ops/routing.h"
#include "paths.h"
#include "run_options.h"
#include "stdout_relay.h"

namespace tolp_cli {

namespace {

// Filled by the parser through references and read only in the callback. The options keep pointing
// at these fields, so the struct has to outlive add_convert_command.
struct ConvertArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
  bool interleaved = false;
  RunOptions run;
};

}  // namespace

void add_convert_command(CLI::App& app) {
  auto args = std::make_shared<ConvertArguments>();
  CLI::App* command = app.add_subcommand("convert", "Rewrite reads in another format");
  command->add_option("input", args->input, "Input files (\"-\" = standard input)")->required();
  command->add_option("-o,--output", args->output, kOneOutputPerInputHelp)
      ->required();
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
  // Capturing the shared pointer by value keeps the arguments alive once this function has
  // returned, which is when parsing writes them.
  command->callback([args] {
    const RunPaths paths = prepare_one_per_input(args->input, args->output, "--output", args->run,
                                                 true, args->interleaved);
    run_tolp_convert(paths.input, paths.output, args->run.threads);
    // Comes after the conversion, so a run that throws never gets here.
    finish_relayed_reads(paths.output);
  });
}

}  // namespace tolp_cli
