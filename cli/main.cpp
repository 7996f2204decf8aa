// tolp on the command line: the R package's engine without R. The exit
// status tells scripts why a run failed (kExitStatuses).
#include <iostream>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "edlib_aligner.h"
#include "host.h"
#include "core/errors.h"
#include "interrupt.h"
#include "stdout_relay.h"

namespace {

constexpr const char* kExitStatuses =
    "Exit status (a failed run removes its outputs):\n"
    "  0    success\n"
    "  1    the run failed for another reason\n"
    "  2    bad arguments\n"
    "  3    an input or output could not be opened or created, or an input not read\n"
    "  4    an input is malformed or cut short\n"
    "  5    writing an output failed\n"
    "  130  interrupted (Ctrl-C)";

int failure_status(const tolp_internal::TolpError& error) {
  if (dynamic_cast<const tolp_internal::OpenError*>(&error)) return 3;
  if (dynamic_cast<const tolp_internal::FormatError*>(&error)) return 4;
  if (dynamic_cast<const tolp_internal::WriteError*>(&error)) return 5;
  return 1;
}

// The subcommand callbacks run inside parse, so a failed run ends up here
// as an exception too.
int parse_and_run(CLI::App& app, int argc, char** argv) {
  tolp_cli::CliHost host;
  const tolp_internal::RunHostScope runs_in_this_program(host);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  } catch (const tolp_cli::Interrupted&) {
    std::cerr << "tolp: interrupted; the outputs were removed" << std::endl;
    return 130;
  } catch (const tolp_internal::TolpError& e) {
    std::cerr << "tolp: error: " << e.what() << std::endl;
    return failure_status(e);
  } catch (const std::exception& e) {
    std::cerr << "tolp: error: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tolp_internal::install_levenshtein_aligner(tolp_cli::libedlib_aligner());
  CLI::App app{"tolp: convert, filter, demultiplex and preprocess FASTQ reads "
               "(plain, .gz, .zst or .tolp; \"-\" is standard input or output)"};
  app.name("tolp");
  app.footer(kExitStatuses);
  app.require_subcommand(1, 1);
  tolp_cli::add_convert_command(app);
  tolp_cli::add_filter_command(app);
  tolp_cli::add_demux_command(app);
  tolp_cli::add_preprocess_command(app);
  tolp_cli::add_concat_command(app);
  tolp_cli::add_slice_command(app);
  tolp_cli::add_downsample_command(app);
  tolp_cli::add_chunk_command(app);
  tolp_cli::add_summary_command(app);
  const int status = parse_and_run(app, argc, argv);
  tolp_cli::finish_standard_output();
  return status;
}
