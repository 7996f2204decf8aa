/*
 * Wraps the POSIX calls for opening, reading, writing and closing. Failures come back as a closed
 * descriptor, -1 or false with the reason in errno, except from open_for_reading_or_throw.
 * Interrupted reads, writes and opens for reading are retried until io_cancelled() reports a
 * cancellation.
 */
#include "io/file_descriptor.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <fcntl.h>
#include <unistd.h>

#include "core/errors.h"
#include "io/io_cancel.h"

namespace tolp_internal {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this test, self-assignment would close the descriptor it is meant to keep.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

bool FileDescriptor::close() {
  if (fd_ < 0) return true;
  const int rc = ::close(fd_);
  // Forgotten even when close fails: the number may already belong to another open file, which a
  // second close would hit.
  fd_ = -1;
  return rc == 0;
}

FileDescriptor open_for_reading(const std::string& path) {
  // Opening a FIFO waits for its writer; a signal that cancels waiting
  // I/O ends that wait too.
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR || io_cancelled()) return FileDescriptor(fd);
  }
}

FileDescriptor open_for_reading_or_throw(const std::string& path, const std::string& failure) {
  FileDescriptor file = open_for_reading(path);
  // errno still holds open's reason, as moving or destroying a closed FileDescriptor makes no
  // system call.
  if (!file.is_open()) throw OpenError(with_reason(failure, errno), path);
  return file;
}

std::string with_reason(const std::string& failure, int error) {
  return failure + ": " + std::strerror(error);
}

FileDescriptor open_for_writing(const std::string& path) {
  return FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

long read_some(int fd, char* buffer, size_t length) {
  for (;;) {
    // Waits again after each interrupted read. A result of 0 below is the end of the input, not an
    // error.
    if (!wait_until_readable(fd)) return -1;
    const ssize_t got = ::read(fd, buffer, length);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    if (io_cancelled()) return -1;
  }
}

bool write_all(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t put = ::write(fd, data, length);
    if (put < 0) {
      // A write to a stalled pipe is given up only for a cancellation.
      if (errno == EINTR && !io_cancelled()) continue;
      return false;
    }
    // After 4 of 10 bytes are accepted, the next write starts at byte 4 with 6 left.
    data += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace tolp_internal
