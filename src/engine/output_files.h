// File-system guards shared by every engine: an output must never be one
// of the run's inputs, and two outputs must never be one file.
#ifndef TOLP_ENGINE_OUTPUT_FILES_H
#define TOLP_ENGINE_OUTPUT_FILES_H

#include <string>
#include <utility>
#include <vector>

namespace tolp_internal {

// An output path that an operation names in its arguments: the engine
// creates it even when no read goes to it, and names the argument in its
// messages. `index` is the 1-based position in a vector argument, 0 for a
// single path.
struct NamedOutput {
  std::string path;
  std::string argument;
  size_t index = 0;
};

// Every element of `paths` as output `argument`[i].
std::vector<NamedOutput> named_outputs(const std::string& argument,
                                       const std::vector<std::string>& paths);

// The files behind a run's input paths, compared by device and inode so
// that links and different spellings of one path are caught too.
class InputFiles {
 public:
  InputFiles() = default;
  explicit InputFiles(const std::vector<std::string>& paths);
  // Throws "output path is also an input: " + path when `path` names an
  // existing file that is one of the inputs.
  void refuse_as_output(const std::string& path) const;

 private:
  std::vector<std::pair<unsigned long long, unsigned long long>> ids_;
};

// The outputs of one run, by the file each names: device and inode where
// the file exists, else the path with its folder resolved (so "o/./a" and
// "o/a" are one file); a .mem key by its exact name.
class OutputIdentities {
 public:
  // Throws "<a> and <b> name the same file: " + first path + ", " + path
  // when `output` is the file of an output claimed before under another
  // spelling, or under any spelling by another argument. One argument may
  // repeat the same path: its reads then share one writer.
  void claim(const NamedOutput& output);
  // An output that only the kernel names (none of the call's arguments).
  void claim(const std::string& path);

 private:
  struct Claimed {
    std::string identity;
    NamedOutput output;
  };
  std::vector<Claimed> claimed_;
};

}  // namespace tolp_internal

#endif
