/*
 * Checks lists of paths from the command line and puts real paths in place of "-". Input and
 * output lists go through one shared routine, which refuses empty paths and .mem keys and limits
 * how often "-" may occur. prepare_one_per_input chains the steps for subcommands with one output
 * per input; its checks on "-" need the lists as given, so they come before the replacement.
 * Errors are thrown as CLI::ValidationError.
 */
#include "paths.h"

#include <CLI/CLI.hpp>

#include "core/path_format.h"
#include "stdout_relay.h"

namespace tolp_cli {

namespace {

// How often "-" may name the standard stream in one list.
enum class StreamRepeats { never, once_in_a_row, always };

// Returns as many paths as given, in the same order, so that callers can still match inputs and
// outputs by position. `device` replaces "-"; `stream` serves only the message.
std::vector<std::string> resolved(const std::vector<std::string>& given, const std::string& device,
                                  const char* stream,
                                  StreamRepeats repeats = StreamRepeats::never) {
  std::vector<std::string> paths;
  size_t stream_uses = 0;
  for (size_t k = 0; k < given.size(); ++k) {
    const std::string& path = given[k];
    if (path.empty()) throw CLI::ValidationError("paths must not be empty");
    if (tolp_internal::is_mem_key(path))
      throw CLI::ValidationError(path + ": .mem paths exist only inside an R session; use a "
                                 ".tolp file instead");
    if (path != "-") {
      paths.push_back(path);
      continue;
    }
    // With once_in_a_row, "- -" passes, while "- a -" fails as the two are not neighbours and "- -
    // -" fails at the third. given[k - 1] exists because one use of the stream already lies
    // behind.
    const bool repeat_allowed =
        repeats == StreamRepeats::always ||
        (repeats == StreamRepeats::once_in_a_row && stream_uses == 1 && given[k - 1] == "-");
    if (stream_uses > 0 && !repeat_allowed)
      throw CLI::ValidationError(std::string("\"-\" (standard ") + stream +
                                 ") can be given only once" +
                                 (repeats == StreamRepeats::once_in_a_row
                                      ? ", for both mates with --interleaved"
                                      : ""));
    ++stream_uses;
    paths.push_back(device);
  }
  return paths;
}

}  // namespace

std::vector<std::string> input_paths(const std::vector<std::string>& given, bool interleaved) {
  return resolved(given, "/dev/stdin", "input",
                  interleaved ? StreamRepeats::once_in_a_row : StreamRepeats::never);
}

void add_interleaved_option(CLI::App& command, bool& interleaved) {
  command.add_flag("--interleaved", interleaved,
                   "One input holds both mates in turn (each R1 record, then its R2; \"-\" = "
                   "standard input), and each output given per mate is one path that gets both "
                   "the same way");
}

void name_for_both_mates(std::vector<std::string>& paths, bool interleaved,
                         const std::string& option) {
  // Leaves an empty list alone, so an output that was not asked for does not become an error.
  if (!interleaved || paths.empty()) return;
  if (paths.size() != 1)
    throw CLI::ValidationError(option + " takes one path with --interleaved (both mates are in "
                               "it), not " + std::to_string(paths.size()));
  // {"a"} becomes {"a", "a"}, so later counts see one path per mate.
  paths.push_back(paths.front());
}

std::vector<std::string> output_paths(const std::vector<std::string>& given) {
  // Without "-" the device is not used, so an empty one will do; the list still passes through
  // resolved() for its other checks.
  if (!has_standard_output(given)) return resolved(given, "", "output");
  return resolved(given, standard_output_path(), "output");
}

std::vector<std::string> interleaved_output_paths(const std::vector<std::string>& given) {
  if (!has_standard_output(given)) return resolved(given, "", "output");
  // The engine gives one path named several times one writer, the reads
  // of each record in input order.
  return resolved(given, standard_output_path(), "output", StreamRepeats::always);
}

void refuse_standard_output_in_both(const std::vector<std::string>& first,
                                    const std::vector<std::string>& second,
                                    const std::string& second_option) {
  // Covers "-" split over two options; a repeat within one list is up to resolved().
  if (has_standard_output(first) && has_standard_output(second))
    throw CLI::ValidationError(second_option + " cannot be \"-\" too: standard output takes "
                               "the reads of one option only");
}

void refuse_standard_stream(const std::vector<std::string>& given, const std::string& what) {
  for (const std::string& path : given)
    if (path == "-")
      throw CLI::ValidationError(what + " cannot be \"-\": it names several files");
}

bool has_standard_output(const std::vector<std::string>& given) {
  for (const std::string& path : given)
    if (path == "-") return true;
  return false;
}

void require_one_per_input(const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs, const std::string& option) {
  if (inputs.size() != outputs.size())
    throw CLI::ValidationError(option + " needs one path per input (" +
                               std::to_string(inputs.size()) + "), not " +
                               std::to_string(outputs.size()));
}

RunPaths prepare_one_per_input(std::vector<std::string> input, std::vector<std::string> output,
                               const std::string& option, const RunOptions& run,
                               bool standard_output_allowed, bool interleaved) {
  // Both lists are doubled before they are counted, so one input and one output pass as two each.
  name_for_both_mates(input, interleaved, "input");
  name_for_both_mates(output, interleaved, option);
  require_one_per_input(input, output, option);
  // Has to look at the list before it is resolved, since "-" is gone afterwards.
  if (!standard_output_allowed) refuse_standard_stream(output, option);
  // An interleaved "-" is "- -" by now, which input_paths accepts as two in a row.
  RunPaths paths{input_paths(input, interleaved), interleaved_output_paths(output)};
  // Comes last, so that arguments refused above leave the format options unapplied.
  apply_format_options(run);
  return paths;
}

}  // namespace tolp_cli
