// The option of the subcommands that read their inputs as mates (filter,
// demux, summary): the engine checks that the mates are in step unless
// --no-check-pairs is given.
#ifndef TOLP_CLI_PAIR_CHECK_H
#define TOLP_CLI_PAIR_CHECK_H

#include <CLI/CLI.hpp>

namespace tolp_cli {

// Adds --no-check-pairs, which sets `check_pairs` (true until then) false.
void add_pair_check_option(CLI::App& command, bool& check_pairs);

}  // namespace tolp_cli

#endif
