/*
 * Decides whether two paths mean the same file before anything is written. InputFiles records
 * device and inode of the inputs and compares an output with them, while OutputIdentities turns
 * each output into an identity string and keeps those already claimed. Both throw ArgumentError on
 * a clash, and both look at the file system as it is at the moment of the call.
 */
#include "engine/output_files.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/path_format.h"

namespace tolp_internal {

namespace {

using FileId = std::pair<unsigned long long, unsigned long long>;

bool file_id(const std::string& path, FileId& id) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  id = FileId(static_cast<unsigned long long>(info.st_dev),
              static_cast<unsigned long long>(info.st_ino));
  return true;
}

// "dir/name" with dir resolved by the system when it exists.
std::string resolved_path(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // Keeping the slash makes the folder of "/a" the root; an empty string would not resolve.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return path;
  return std::string(resolved) + "/" + name;
}

// Empty for a device or a pipe: /dev/null may take several outputs.
std::string identity_of(const std::string& path) {
  // The prefixes "key", "path" and "file" keep the three kinds of identity from ever matching each
  // other.
  if (is_mem_key(path)) return "key " + path;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return "path " + resolved_path(path);
  if (!S_ISREG(info.st_mode)) return "";
  return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::string label(const NamedOutput& output) {
  if (output.argument.empty()) return "an output of the kernel";
  // Position 2 of argument "out" reads "out[2]"; index 0 is a single path and gets no brackets.
  if (output.index == 0) return output.argument;
  return output.argument + "[" + std::to_string(output.index) + "]";
}

}  // namespace

std::vector<NamedOutput> named_outputs(const std::string& argument,
                                       const std::vector<std::string>& paths) {
  std::vector<NamedOutput> named;
  named.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) named.push_back({paths[i], argument, i + 1});
  return named;
}

InputFiles::InputFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    struct stat info;
    // Only regular files are recorded, so a device or pipe may serve as both input and output.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      ids_.emplace_back(static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino));
  }
}

void InputFiles::refuse_as_output(const std::string& path) const {
  if (ids_.empty()) return;
  FileId id;
  // A path that does not exist yet cannot be one of the recorded inputs.
  if (!file_id(path, id)) return;
  for (const auto& input : ids_)
    if (input == id) throw ArgumentError("output path is also an input: " + path);
}

void OutputIdentities::claim(const NamedOutput& output) {
  const std::string identity = identity_of(output.path);
  if (identity.empty()) return;
  for (const Claimed& earlier : claimed_) {
    if (earlier.identity != identity) continue;
    const bool same_spelling = earlier.output.path == output.path;
    // A repeat within one argument adds no second entry, so the first claim stands for both.
    if (same_spelling && earlier.output.argument == output.argument) return;
    throw ArgumentError(label(earlier.output) + " and " + label(output) +
                             " name the same file: " + earlier.output.path + ", " + output.path);
  }
  claimed_.push_back({identity, output});
}

void OutputIdentities::claim(const std::string& path) {
  // An exact spelling claimed before must return here. If "out" had claimed a.fq, passing a.fq on
  // with an empty argument would count as a second argument naming the same file and throw.
  for (const Claimed& earlier : claimed_)
    if (earlier.output.path == path) return;
  claim(NamedOutput{path, "", 0});
}

}  // namespace tolp_internal
