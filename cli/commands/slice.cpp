// tolp slice IN... -o OUT... (--head N | --indices I...): the first reads,
// or the reads at given 1-based positions.
#include <memory>

#include "commands.h"
#include "ops/routing.h"
#include "paths.h"
#include "run_options.h"
#include "stdout_relay.h"

namespace tolp_cli {

namespace {

struct SliceArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
  // Stays 0 when --indices is used; a number given by the user has to pass the whole_number(1)
  // check.
  unsigned long long head = 0;
  std::vector<unsigned long long> indices;
  bool interleaved = false;
  RunOptions run;
};

}  // namespace

void add_slice_command(CLI::App& app) {
  // Shared with the callback, which runs after this function has returned.
  auto args = std::make_shared<SliceArguments>();
  CLI::App* command = app.add_subcommand("slice", "Keep the first reads or reads by position");
  command->add_option("input", args->input, "Input files, mates in step (\"-\" = standard input)")
      ->required();
  command->add_option("-o,--output", args->output, kOneOutputPerInputHelp)
      ->required();
  CLI::Option* head =
      command->add_option("--head", args->head, "Keep the first N records")->check(whole_number(1));
  // The delimiter lets one argument carry several positions: "3,7" gives 3 and 7.
  CLI::Option* indices =
      command->add_option("--indices", args->indices, "Keep the records at these 1-based positions")
          ->check(whole_number(1))
          ->delimiter(',');
  // Refuses both options together; the case where neither is given is left to the callback.
  head->excludes(indices);
  command->callback([args, head, indices] {
    // Asks whether the options were given, not what they hold. The exception is a CLI11 parse
    // error, so the program ends with status 2, before any path is prepared.
    if (head->count() == 0 && indices->count() == 0)
      throw CLI::ValidationError("give one of --head and --indices");
    const RunPaths paths = prepare_one_per_input(args->input, args->output, "--output", args->run,
                                                 true, args->interleaved);
    std::vector<unsigned long long> zero_based;
    // The engine counts from 0: positions 1 and 5 become 0 and 4. The check on --indices keeps 0
    // out, which would wrap round to the largest unsigned value. Order and repeats are passed on
    // as given.
    for (unsigned long long index : args->indices) zero_based.push_back(index - 1);
    run_tolp_slice(paths.input, paths.output, args->head, zero_based, args->run.threads);
    // Comes after the slice has returned, when its outputs are written.
    finish_relayed_reads(paths.output);
  });
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
}

}  // namespace tolp_cli
