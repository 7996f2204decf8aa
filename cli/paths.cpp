#include "paths.h"

#include <CLI/CLI.hpp>

#include "core/path_format.h"
#include "stdout_relay.h"

namespace tolp_cli {

namespace {

std::vector<std::string> resolved(const std::vector<std::string>& given, const std::string& device,
                                  const char* stream) {
  std::vector<std::string> paths;
  bool stream_used = false;
  for (const std::string& path : given) {
    if (path.empty()) throw CLI::ValidationError("paths must not be empty");
    if (tolp_internal::is_mem_key(path))
      throw CLI::ValidationError(path + ": .mem paths exist only inside an R session; use a "
                                 ".tolp file instead");
    if (path != "-") {
      paths.push_back(path);
      continue;
    }
    if (stream_used)
      throw CLI::ValidationError(std::string("\"-\" (standard ") + stream +
                                 ") can be given only once");
    stream_used = true;
    paths.push_back(device);
  }
  return paths;
}

}  // namespace

std::vector<std::string> input_paths(const std::vector<std::string>& given) {
  return resolved(given, "/dev/stdin", "input");
}

std::vector<std::string> output_paths(const std::vector<std::string>& given) {
  if (!has_standard_output(given)) return resolved(given, "", "output");
  return resolved(given, standard_output_path(), "output");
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

RunPaths prepare_one_per_input(const std::vector<std::string>& input,
                               const std::vector<std::string>& output, const std::string& option,
                               const RunOptions& run, bool standard_output_allowed) {
  require_one_per_input(input, output, option);
  if (!standard_output_allowed) refuse_standard_stream(output, option);
  RunPaths paths{input_paths(input), output_paths(output)};
  apply_format_options(run);
  return paths;
}

}  // namespace tolp_cli
