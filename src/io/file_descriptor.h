// Owning POSIX file descriptor: closed exactly once, never throws on close.
#ifndef TOLP_IO_FILE_DESCRIPTOR_H
#define TOLP_IO_FILE_DESCRIPTOR_H

#include <string>

namespace tolp_internal {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor() { close(); }

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Returns false when the system reports a failure of the close itself.
  bool close();

 private:
  int fd_ = -1;
};

// open(2) for reading, retrying EINTR; -1 on failure. While waiting I/O
// is cancelled (io/io_cancel.h) an interrupted open fails with EINTR.
FileDescriptor open_for_reading(const std::string& path);
// The same, but a failure throws an OpenError naming `path`, with the text
// `failure` + ": " + the system's reason ("No such file or directory", ...).
FileDescriptor open_for_reading_or_throw(const std::string& path, const std::string& failure);
// `failure` + ": " + strerror(error), for messages of failed system calls.
std::string with_reason(const std::string& failure, int error);
// open(2) creating or truncating the file for writing; -1 on failure.
FileDescriptor open_for_writing(const std::string& path);

// read(2) that retries on EINTR; -1 on error. While waiting I/O is
// cancelled (io/io_cancel.h) it fails with EINTR instead of waiting.
long read_some(int fd, char* buffer, size_t length);
// Writes all bytes, retrying short writes and EINTR; false on error, and
// on an EINTR once waiting I/O is cancelled.
bool write_all(int fd, const char* data, size_t length);

}  // namespace tolp_internal

#endif
