// Side files: what a call writes from its results once its reads are
// written (JSON reports, MultiQC files, an HTML page). They are outputs of
// the call like its reads: none may be one of the call's inputs or the file
// of another of its outputs, each is written under a temporary name and
// renamed only once all of them are complete, and a failure to write one
// fails the whole call, whose read outputs, committed by then, are removed.
#ifndef TOLP_ENGINE_SIDE_FILES_H
#define TOLP_ENGINE_SIDE_FILES_H

#include <string>
#include <utility>
#include <vector>

#include "engine/output_files.h"

namespace tolp_internal {

struct SideFile {
  std::string path;
  std::string content;
};

// Before the run: throws the run's own argument errors ("output path is
// also an input: ", "<a> and <b> name the same file: ") when a side file
// is one of `inputs`, the file of one of `outputs`, or of another side
// file. The same spelling of one side file twice counts as one file.
void check_side_files(const std::vector<std::string>& inputs,
                      const std::vector<NamedOutput>& outputs,
                      const std::vector<NamedOutput>& side_files);

// Writes every file under a temporary name, closes them all, then renames
// them: a failure (an OpenError or WriteError naming the file's path)
// leaves none of them under its final name; a file that was there before
// stays as it was, unless a rename failed after another had replaced it.
void write_side_files(const std::vector<SideFile>& files);

// The outputs of a run that committed them but whose call then failed (a
// side file could not be written): the regular files among `paths` are
// removed. Devices, pipes and .mem keys are left alone. Never throws.
void remove_committed_outputs(const std::vector<std::string>& paths) noexcept;

// The files a call has committed so far, removed (remove_committed_outputs)
// when the call ends before keep(): for the steps after a run (side files,
// counts on standard output) whose failure fails the call as a whole.
class CommittedOutputs {
 public:
  explicit CommittedOutputs(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  ~CommittedOutputs() {
    if (!kept_) remove_committed_outputs(paths_);
  }
  CommittedOutputs(const CommittedOutputs&) = delete;
  CommittedOutputs& operator=(const CommittedOutputs&) = delete;

  void add(const std::vector<std::string>& paths) {
    paths_.insert(paths_.end(), paths.begin(), paths.end());
  }
  // The call succeeded: its files stay.
  void keep() { kept_ = true; }

 private:
  std::vector<std::string> paths_;
  bool kept_ = false;
};

}  // namespace tolp_internal

#endif
