#include "io/output_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/path_format.h"

namespace tolp_internal {

namespace {

std::string reason(int error) { return std::strerror(error); }

// The folder part of `path` as written ("." for a bare file name).
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Why `path` could not be created: a missing folder is named as such,
// since the system's "No such file or directory" reads as if the file
// itself were expected to exist.
std::string open_reason(const std::string& path, int error) {
  if (error != ENOENT) return reason(error);
  const std::string folder = folder_of(path);
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0 && errno == ENOENT)
    return "the folder " + folder + " does not exist";
  return reason(error);
}

// The file that renaming must replace: a symbolic link is followed, so that
// the file it points to gets the new content and the link stays a link.
std::string rename_target(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// Written in place: a named pipe by its ending, or anything that exists and
// is not a regular file (/dev/null, /dev/stdout, a FIFO, a terminal).
bool written_in_place(const std::string& path) {
  if (is_fifo_path(path)) return true;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::string random_suffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<unsigned long long> counter{0};
  thread_local std::mt19937_64 engine(std::random_device{}() ^
                                      (static_cast<unsigned long long>(::getpid()) << 32));
  unsigned long long bits = engine() ^ counter.fetch_add(1);
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kLetters[bits % 36];
    bits /= 36;
  }
  return suffix;
}

}  // namespace

std::string incomplete_file_prefix(const std::string& path) { return path + ".tolp-incomplete-"; }

OutputFile::OutputFile(const std::string& path, const std::string& open_failure) : path_(path) {
  if (written_in_place(path)) {
    fd_ = open_for_writing(path);
    if (!fd_.is_open()) {
      const int error = errno;
      throw OpenError(open_failure + path + ": " + open_reason(path, error), path);
    }
    return;
  }
  target_ = rename_target(path);
  const std::string prefix = incomplete_file_prefix(target_);
  for (int attempt = 0;; ++attempt) {
    std::string candidate = prefix + random_suffix();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = FileDescriptor(fd);
      temporary_ = std::move(candidate);
      return;
    }
    const int error = errno;
    // A folder that takes no new file may still hold a writable file of
    // that name: write it in place, as without a temporary name.
    if (error == EACCES && ::access(target_.c_str(), W_OK) == 0) {
      fd_ = open_for_writing(target_);
      if (fd_.is_open()) return;
    }
    if (error != EEXIST || attempt == 100)
      throw OpenError(open_failure + path + ": " + open_reason(path, error), path);
  }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(const char* failure, int error) {
  // A file that failed is let go at once: later closes have nothing to
  // report, and it is never committed.
  failed_ = true;
  fd_.close();
  throw WriteError(std::string(failure) + ": " + path_ + ": " + reason(error), path_);
}

void OutputFile::write(const char* data, size_t length, const char* failure) {
  if (!fd_.is_open()) fail(failure, EBADF);
  if (!write_all(fd_.get(), data, length)) fail(failure, errno);
}

void OutputFile::close(const char* failure) {
  if (!fd_.is_open()) return;
  if (!fd_.close()) fail(failure, errno);
}

void OutputFile::commit() {
  if (failed_ || fd_.is_open())
    throw WriteError("output was not completed: " + path_, path_);
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    throw WriteError("Failed to rename " + temporary_ + " to " + path_ + ": " + reason(errno),
                     path_);
  temporary_.clear();
}

void OutputFile::discard() noexcept {
  failed_ = true;
  fd_.close();
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace tolp_internal
