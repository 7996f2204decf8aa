// The file behind one output path. A regular file is written under a
// temporary name in the same folder ("<path>.tolp-incomplete-XXXXXX") and
// takes its final name only through commit(), once the whole run has
// succeeded: a failed run leaves the old file as it was, a killed run
// leaves at most a file whose name says that it is incomplete, and two
// runs writing the same path leave one complete file. A device, a named
// pipe or any other path that is not a regular file is written in place,
// and so is an existing writable file in a folder that takes no new file.
#ifndef TOLP_IO_OUTPUT_FILE_H
#define TOLP_IO_OUTPUT_FILE_H

#include <cstddef>
#include <string>

#include "io/file_descriptor.h"

namespace tolp_internal {

// The name a temporary file of `path` starts with.
std::string incomplete_file_prefix(const std::string& path);

class OutputFile {
 public:
  // Throws an OpenError `open_failure` + path + ": " + the system's reason.
  // The failures of the calls below are WriteErrors; every error names the
  // final path.
  OutputFile(const std::string& path, const std::string& open_failure);
  // Removes a temporary file that was never committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  bool is_open() const { return fd_.is_open(); }
  // The open descriptor, for a library that writes through a handle of its
  // own over a duplicate of it.
  int fd() const { return fd_.get(); }
  // Writes every byte; throws `failure` + ": " + path + ": " + reason.
  void write(const char* data, size_t length, const char* failure);
  // Closes the descriptor; throws like write. Later calls do nothing.
  void close(const char* failure);
  // After a successful close: gives the file its final name. Throws
  // "Failed to rename " + temporary + " to " + path + ": " + reason, or
  // "output was not completed: " + path after a failure or before close.
  void commit();
  // Closes without reporting and removes the temporary file; a file
  // written in place stays. Never throws.
  void discard() noexcept;

 private:
  [[noreturn]] void fail(const char* failure, int error);

  std::string path_;       // the final name
  std::string target_;     // the file the rename replaces (a link's target)
  std::string temporary_;  // empty when written in place or once committed
  FileDescriptor fd_;
  bool failed_ = false;  // a write or the close failed: never committed
};

}  // namespace tolp_internal

#endif
