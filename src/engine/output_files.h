// File-system guards shared by every engine: an output must never be one
// of the run's inputs, and clean-up deletes only what a run can have made.
#ifndef TOLP_ENGINE_OUTPUT_FILES_H
#define TOLP_ENGINE_OUTPUT_FILES_H

#include <string>
#include <utility>
#include <vector>

namespace tolp_internal {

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

// Deletes a failed run's output file. Named pipes (.fifo) stay, and so does
// anything that is not a regular file (an output of /dev/null must survive
// a failed run).
void remove_output_file(const std::string& path);

}  // namespace tolp_internal

#endif
