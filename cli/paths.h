// Paths as given on the command line, made into paths the engine opens:
// "-" is standard input (plain FASTQ, or gzip or Zstandard as its first
// bytes show) or standard output (plain FASTQ).
#ifndef TOLP_CLI_PATHS_H
#define TOLP_CLI_PATHS_H

#include <string>
#include <vector>

#include "run_options.h"

namespace tolp_cli {

// The help of an --output that takes one path per input, mates
// interleaved on standard output.
inline constexpr const char* kOneOutputPerInputHelp =
    "One output per input (\"-\" = standard output; \"- -\" = both mates there, "
    "interleaved: each R1 record, then its R2)";

// "-" becomes /dev/stdin (at most once; with `interleaved`, twice in a
// row: standard input holding both mates). In-memory .mem keys are
// refused: they live only inside one R session.
std::vector<std::string> input_paths(const std::vector<std::string>& given,
                                     bool interleaved = false);

// Adds --interleaved to a subcommand that reads mates: one input holding
// both in turn (R1, R2, R1, ...), and one path for each output given per
// mate, which then gets both mates the same way.
void add_interleaved_option(CLI::App& command, bool& interleaved);

// With `interleaved`, the one path of `option` in `paths` becomes the
// path of both mates, named twice: the engine reads an input named twice
// in a row once and deals its records in turn to R1 and R2, and writes
// both mates to an output named twice, each R1 then its R2. An empty list
// (an output not asked for) stays empty; more than one path is an
// argument error. Without `interleaved`, `paths` stays as it is.
void name_for_both_mates(std::vector<std::string>& paths, bool interleaved,
                         const std::string& option);

// "-" becomes /dev/stdout (at most once); .mem keys are refused.
std::vector<std::string> output_paths(const std::vector<std::string>& given);

// The same, except that "-" may be given for several mates: their reads
// then go to standard output interleaved, each record's reads in input
// order (R1, then its R2).
std::vector<std::string> interleaved_output_paths(const std::vector<std::string>& given);

// Throws an argument error naming `second_option` when both lists hold
// "-": standard output takes the reads of one option only.
void refuse_standard_output_in_both(const std::vector<std::string>& first,
                                    const std::vector<std::string>& second,
                                    const std::string& second_option);

// Outputs that cannot be standard output: file name templates and
// prefixes, which the engine completes into several names.
void refuse_standard_stream(const std::vector<std::string>& given, const std::string& what);

bool has_standard_output(const std::vector<std::string>& given);

// Throws an argument error unless there is one `outputs` per input.
void require_one_per_input(const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs, const std::string& option);

// Inputs and one output per input, as most subcommands take them, made
// ready for the engine.
struct RunPaths {
  std::vector<std::string> input;
  std::vector<std::string> output;
};

// Checks one `output` (given with `option`) per input, and, unless
// standard output is allowed, that none is "-"; resolves both lists as
// input_paths and interleaved_output_paths do, then applies the format
// options of `run`. With `interleaved`, one input and one output stand
// for both mates (name_for_both_mates).
RunPaths prepare_one_per_input(std::vector<std::string> input, std::vector<std::string> output,
                               const std::string& option, const RunOptions& run,
                               bool standard_output_allowed = true, bool interleaved = false);

}  // namespace tolp_cli

#endif
