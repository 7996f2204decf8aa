// What every subcommand takes besides its own arguments: the thread count,
// the quality encoding of FASTQ inputs and the output format settings of
// tolp_options.
#ifndef TOLP_CLI_RUN_OPTIONS_H
#define TOLP_CLI_RUN_OPTIONS_H

#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

namespace tolp_cli {

// One setting of the engine's option store, changed only when given.
struct FormatSetting {
  const char* option;  // its name in the store
  int value = 0;
  bool given = false;
};

struct RunOptions {
  int threads = 1;
  FormatSetting blocksize{"blocksize"};
  FormatSetting tolp_level{"tolp_compress_level"};
  FormatSetting zstd_level{"zstd_compress_level"};
  FormatSetting gzip_level{"gzip_compress_level"};
};

// Adds --threads, --quiet, --quality-encoding, --blocksize, --tolp-level,
// --zstd-level and --gzip-level: for the subcommands that write reads.
void add_run_options(CLI::App& command, RunOptions& options);

// Adds --threads, --quiet and --quality-encoding alone: for the
// subcommands that only read (summary, count), where the format settings
// would change nothing. The encoding goes into the engine's option store as
// soon as it is parsed, so it holds for whatever the subcommand reads.
void add_thread_option(CLI::App& command, RunOptions& options);

// Puts the format settings that were given into the engine's option store,
// which checks their ranges: a bad one is an argument error.
void apply_format_options(const RunOptions& options);

// Checks a count given as text: digits only, at least `minimum`. CLI11
// alone would read "-1" into an unsigned count as a huge one, and its
// range checks print the bounds as floating point.
CLI::Validator whole_number(unsigned long long minimum);

// Runs one of the engine's own argument checks before anything is opened,
// so that each range is checked in one place; a failure is an argument
// error (status 2) with the engine's message, after `option` when given.
template <typename Check>
void check_arguments(Check&& check, const std::string& option = "") {
  try {
    check();
  } catch (const std::runtime_error& e) {
    if (option.empty()) throw CLI::ValidationError(e.what());
    throw CLI::ValidationError(option, e.what());
  }
}

}  // namespace tolp_cli

#endif
