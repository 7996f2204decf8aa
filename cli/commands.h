// The subcommands: each adds itself to the program with its options and
// the callback that runs it.
#ifndef TOLP_CLI_COMMANDS_H
#define TOLP_CLI_COMMANDS_H

#include <CLI/CLI.hpp>

namespace tolp_cli {

void add_convert_command(CLI::App& app);
void add_filter_command(CLI::App& app);
void add_demux_command(CLI::App& app);
void add_preprocess_command(CLI::App& app);
void add_concat_command(CLI::App& app);
void add_slice_command(CLI::App& app);
void add_downsample_command(CLI::App& app);
void add_chunk_command(CLI::App& app);
void add_summary_command(CLI::App& app);
void add_merge_command(CLI::App& app);
void add_trim_5p_command(CLI::App& app);
void add_count_command(CLI::App& app);
void add_report_command(CLI::App& app);
void add_sample_sheet_command(CLI::App& app);

}  // namespace tolp_cli

#endif
