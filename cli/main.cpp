// tolp on the command line: the R package's engine without R. The exit
// status tells scripts why a run failed (kExitStatuses).
#include <cstring>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "edlib_aligner.h"
#include "host.h"
#include "core/errors.h"
#include "interrupt.h"
#include "printed_output.h"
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
    "  129  stopped by SIGHUP\n"
    "  130  interrupted (Ctrl-C, SIGINT)\n"
    "  143  stopped by SIGTERM (timeout, a scheduler)";

int failure_status(const std::exception& error) {
  if (dynamic_cast<const tolp_internal::ArgumentError*>(&error)) return 2;
  if (dynamic_cast<const tolp_internal::OpenError*>(&error)) return 3;
  if (dynamic_cast<const tolp_internal::FormatError*>(&error)) return 4;
  if (dynamic_cast<const tolp_internal::WriteError*>(&error)) return 5;
  return 1;
}

// The message, followed by the file it concerns when the message does not
// name it already (R keeps that file in the condition's `path` instead):
// "zstd decompress failed or size mismatch: reads.tolp".
std::string naming_its_file(const std::exception& error) {
  const std::string message = error.what();
  const auto* failure = dynamic_cast<const tolp_internal::TolpError*>(&error);
  if (failure == nullptr || failure->path().empty() ||
      message.find(failure->path()) != std::string::npos)
    return message;
  return message + ": " + failure->path();
}

// 128 + the signal's number, as a shell reports a program the signal killed.
int stopped_status(int signal) {
  const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
  std::cerr << "tolp: interrupted by " << name << "; the outputs were removed" << std::endl;
  return 128 + signal;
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
  } catch (const std::exception& e) {
    // A signal ends the waiting reads with a failure of their own; the
    // signal is the reason either way.
    if (const int signal = tolp_cli::stopping_signal()) return stopped_status(signal);
    std::cerr << "tolp: error: " << naming_its_file(e) << std::endl;
    return failure_status(e);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tolp_internal::install_levenshtein_aligner(tolp_cli::libedlib_aligner());
  CLI::App app{"tolp: convert, filter, demultiplex, preprocess, merge, trim and count FASTQ "
               "reads (plain, .gz, .zst or .tolp; \"-\" is standard input or output)"};
  app.name("tolp");
  app.set_version_flag("--version", std::string("tolp ") + TOLP_VERSION,
                       "Print the version (tolp X.Y.Z) and exit");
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
  tolp_cli::add_merge_command(app);
  tolp_cli::add_trim_5p_command(app);
  tolp_cli::add_count_command(app);
  tolp_cli::add_report_command(app);
  tolp_cli::add_sample_sheet_command(app);
  int status = parse_and_run(app, argc, argv);
  // Whatever reached standard output must have got through, to the end.
  const int relay_error = tolp_cli::finish_standard_output();
  const std::string close_error = tolp_cli::close_standard_output();
  if (status == 0 && (relay_error != 0 || !close_error.empty())) {
    std::cerr << "tolp: error: cannot write to standard output: "
              << (relay_error != 0 ? std::strerror(relay_error) : close_error) << std::endl;
    status = 5;
  }
  return status;
}
