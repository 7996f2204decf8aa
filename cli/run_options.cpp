/*
 * Declares the shared options on a CLI11 command and carries their values to the engine's option
 * store. They take two routes: the quality encoding enters the store while the command line is
 * parsed, whereas the format settings are only noted in RunOptions until apply_format_options() is
 * called after parsing. The options write into the RunOptions by reference, so it must outlive the
 * parse.
 */
#include "run_options.h"

#include <limits>

#include "core/options.h"
#include "terminal_progress.h"

namespace tolp_cli {

namespace {

// The callback runs only when the flag is present; otherwise `given` stays false and the store
// keeps the value it has.
void add_format_setting(CLI::App& command, const std::string& flag, FormatSetting& setting,
                        const std::string& description) {
  command.add_option_function<int>(
      flag,
      [&setting](const int& value) {
        setting.value = value;
        setting.given = true;
      },
      description);
}

}  // namespace

// CLI11 takes an empty string as accepted and other text as the error message. With a minimum of
// 1, "0" gives "must be a whole number >= 1, not 0".
CLI::Validator whole_number(unsigned long long minimum) {
  return CLI::Validator(
      [minimum](const std::string& text) -> std::string {
        const std::string wanted = "must be a whole number >= " + std::to_string(minimum);
        // Must come before std::stoull, which would take a sign and stop quietly at the first
        // non-digit, reading "12x" as 12.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
          return wanted + ", not " + text;
        try {
          if (std::stoull(text) >= minimum) return "";
        } catch (const std::out_of_range&) {
          return "is too large: " + text;
        }
        return wanted + ", not " + text;
      },
      "");
}

void add_thread_option(CLI::App& command, RunOptions& options) {
  command.add_option("-t,--threads", options.threads, "Threads to use (1 = serial engine)")
      ->check(CLI::Range(1, std::numeric_limits<int>::max()))
      ->capture_default_str();
  command.add_flag_callback("-q,--quiet", silence_progress,
                            "No progress line (drawn only when standard error is a terminal)");
  command
      .add_option_function<std::string>(
          "--quality-encoding",
          [](const std::string& name) {
            // The name lookup and the store call both run inside the check, so a runtime_error
            // from either is reported under this option.
            check_arguments(
                [&name] {
                  tolp_options("quality_encoding",
                               static_cast<int>(tolp_internal::quality_encoding_named(name)),
                               true);
                },
                "--quality-encoding");
          },
          "Qualities of FASTQ inputs: auto (Phred+64 when the first records show it), phred33 "
          "(bytes as they are) or phred64; reads are Phred+33 either way (default auto)")
      ->type_name("auto|phred33|phred64");
}

void add_run_options(CLI::App& command, RunOptions& options) {
  add_thread_option(command, options);
  add_format_setting(command, "--blocksize", options.blocksize,
                     "Reads per block, 1 to 65535 (default 65535)");
  add_format_setting(command, "--tolp-level", options.tolp_level,
                     "Zstandard level inside .tolp files, 1 to 22 (default 3)");
  add_format_setting(command, "--zstd-level", options.zstd_level,
                     "Level of .zst output, 1 to 22 (default 3)");
  add_format_setting(command, "--gzip-level", options.gzip_level,
                     "Level of .gz and .bam output, 1 to 9 (default 6)");
}

// Settings are applied in the order listed; the first one refused throws, with the earlier ones
// already in the store.
void apply_format_options(const RunOptions& options) {
  for (const FormatSetting* setting :
       {&options.blocksize, &options.tolp_level, &options.zstd_level, &options.gzip_level}) {
    if (setting->given)
      check_arguments([setting] { tolp_options(setting->option, setting->value, true); });
  }
}

}  // namespace tolp_cli
