#include "engine/output_files.h"

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/path_format.h"
#include "core/sequence.h"

namespace tolp_internal {

InputFiles::InputFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      ids_.emplace_back(static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino));
  }
}

void InputFiles::refuse_as_output(const std::string& path) const {
  if (ids_.empty()) return;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return;
  const std::pair<unsigned long long, unsigned long long> id(
      static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino));
  for (const auto& input : ids_)
    if (input == id) throw std::runtime_error("output path is also an input: " + path);
}

void remove_output_file(const std::string& path) {
  if (is_fifo_path(path)) return;
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  ::unlink(path.c_str());
}

}  // namespace tolp_internal
