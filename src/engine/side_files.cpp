/*
 * Handles a call's extra files in two steps: check_side_files finds path clashes before any work
 * is done, and write_side_files later creates the files together. Its rollback and the clean-up of
 * a failed call share remove_committed_outputs.
 */
#include "engine/side_files.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "io/output_file.h"

namespace tolp_internal {

void check_side_files(const std::vector<std::string>& inputs,
                      const std::vector<NamedOutput>& outputs,
                      const std::vector<NamedOutput>& side_files) {
  const InputFiles input_files(inputs);
  OutputIdentities identities;
  // The read outputs are claimed first, so that each side file is compared with them as well as
  // with earlier side files.
  for (const NamedOutput& output : outputs) identities.claim(output);
  for (const NamedOutput& side : side_files) {
    input_files.refuse_as_output(side.path);
    identities.claim(side);
  }
}

void write_side_files(const std::vector<SideFile>& files) {
  // Each OutputFile removes its temporary file unless it was committed.
  std::vector<std::unique_ptr<OutputFile>> written;
  for (const SideFile& file : files) {
    written.push_back(std::make_unique<OutputFile>(file.path, "Failed to create "));
    written.back()->write(file.content.data(), file.content.size(), "write failed");
  }
  // Closing every file before the first rename lets a late write error surface while no final name
  // has changed.
  for (auto& file : written) file->close("close failed");
  std::vector<std::string> renamed;
  try {
    for (auto& file : written) {
      file->commit();
      renamed.push_back(file->path());
    }
  } catch (...) {
    // If the third rename fails, the first two files already have their final names and are
    // deleted here.
    remove_committed_outputs(renamed);
    throw;
  }
}

void remove_committed_outputs(const std::vector<std::string>& paths) noexcept {
  for (const std::string& path : paths) {
    struct stat info;
    // stat follows links, so a link to a regular file passes this test.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // A link's target got the content (io/output_file.h): that is removed.
    char resolved[PATH_MAX];
    ::unlink(::realpath(path.c_str(), resolved) != nullptr ? resolved : path.c_str());
  }
}

}  // namespace tolp_internal
