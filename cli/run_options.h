// What every subcommand takes besides its own arguments: the thread count
// and the output format settings of tolp_options.
#ifndef TOLP_CLI_RUN_OPTIONS_H
#define TOLP_CLI_RUN_OPTIONS_H

#include <CLI/CLI.hpp>

namespace tolp_cli {

struct RunOptions {
  int threads = 1;
  // 0 = not given: the engine's default stays.
  int blocksize = 0;
  int tolp_level = 0;
  int zstd_level = 0;
  int gzip_level = 0;
};

// Adds --threads, --blocksize, --tolp-level, --zstd-level and --gzip-level.
void add_run_options(CLI::App& command, RunOptions& options);

// Puts the format settings that were given into the engine's option store.
void apply_format_options(const RunOptions& options);

}  // namespace tolp_cli

#endif
