// tolp chunk IN... -o PREFIX... --chunk-size N: the records split into
// files of N records each, named from the prefix and the suffix.
#include <memory>

#include "commands.h"
#include "ops/routing.h"
#include "paths.h"
#include "run_options.h"

namespace tolp_cli {

namespace {

// The option parser writes into these fields and the callback reads them later, so the initial
// values here are what a run uses for options left out.
struct ChunkArguments {
  std::vector<std::string> input;
  std::vector<std::string> prefix;
  unsigned long long chunk_size = 0;
  std::string suffix = "fastq";
  bool interleaved = false;
  RunOptions run;
};

}  // namespace

void add_chunk_command(CLI::App& app) {
  // Shared ownership is needed because the options refer to these fields and parsing happens after
  // this function has returned; the callback's copy of the pointer keeps them alive.
  auto args = std::make_shared<ChunkArguments>();
  CLI::App* command = app.add_subcommand("chunk", "Split records into files of a fixed size");
  command->add_option("input", args->input, "Input files, mates in step (\"-\" = standard input)")
      ->required();
  command->add_option("-o,--output-prefix", args->prefix, "One file name prefix per input")
      ->required();
  command->add_option("--chunk-size", args->chunk_size, "Records per file, at least 1")
      ->check(whole_number(0))
      ->required();
  // Any other suffix is rejected during parsing, before the callback runs. The default shown in
  // the help is taken from the field's current value.
  command->add_option("--suffix", args->suffix, "Format of the files")
      ->check(CLI::IsMember({"fastq", "gz", "zst", "tolp", "fa", "fa.gz", "fa.zst"}))
      ->capture_default_str();
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
  command->callback([args] {
    const RunPaths paths =
        prepare_one_per_input(args->input, args->prefix, "--output-prefix", args->run, false,
                              args->interleaved);
    // The check and the run get the same double, so what was checked is what is used. Whole
    // numbers up to 2^53 convert exactly.
    const double chunk_size = static_cast<double>(args->chunk_size);
    check_arguments([&] { check_chunk_size(chunk_size); });
    run_tolp_chunk(paths.input, paths.output, args->suffix, chunk_size, args->run.threads);
  });
}

}  // namespace tolp_cli
