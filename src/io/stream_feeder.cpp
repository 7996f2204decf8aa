/*
 * Copies a stream into a socket on a thread of its own, in pieces of up to 65536 bytes. Each piece
 * is counted and its last bytes kept before it is sent, so both are up to date once the reader
 * sees the end. A clean end, a failed read and a cancellation all close the writing end alike;
 * only stream_error() tells them apart, so it is to be asked after the end.
 */
#include "io/stream_feeder.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/errors.h"
#include "io/io_cancel.h"

namespace tolp_internal {

namespace {

constexpr size_t kCopySize = 1 << 16;
// How often a wait looks at the cancellation of waiting reads, which has
// no descriptor this thread could poll.
constexpr int kCancelCheckMillis = 100;

}  // namespace

StreamFeeder::StreamFeeder(const std::string& path, PeekedFile peeked)
    : path_(path), source_(std::move(peeked)) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    throw OpenError(with_reason("cannot pass the stream on: " + path, errno), path);
  reading_end_ = FileDescriptor(ends[0]);
  writing_end_ = FileDescriptor(ends[1]);
  // Only this side writes: a reader that sees the end knows the stream ended.
  ::shutdown(ends[0], SHUT_WR);
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0)
    throw OpenError(with_reason("cannot pass the stream on: " + path, errno), path);
  stop_read_ = FileDescriptor(stop[0]);
  stop_write_ = FileDescriptor(stop[1]);
  try {
    // Started last, because feed() uses the descriptors set above at once.
    thread_ = std::thread([this] { feed(); });
  } catch (const std::system_error& error) {
    throw OpenError("cannot pass the stream on: " + path + ": " + error.what(), path);
  }
}

StreamFeeder::~StreamFeeder() {
  // The byte is never read out, so the stop pipe stays readable and each later wait_for also
  // returns false.
  const char byte = 1;
  const ssize_t ignored = ::write(stop_write_.get(), &byte, 1);
  (void)ignored;
  if (thread_.joinable()) thread_.join();
}

int StreamFeeder::stream_error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

std::string StreamFeeder::tail() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tail_;
}

bool StreamFeeder::wait_for(int fd, short events) {
  for (;;) {
    pollfd watched[2] = {{fd, events, 0}, {stop_read_.get(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, kCancelCheckMillis);
    if (ready < 0 && errno != EINTR) return true;  // the read or send reports it
    // Looked at before `ready`, so a stream that always has data cannot keep the thread from
    // stopping.
    if (watched[1].revents != 0) return false;
    if (ready > 0) return true;
    if (io_cancelled()) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Without this a cancelled stream would look like one that ended cleanly.
      error_ = EINTR;
      return false;
    }
  }
}

bool StreamFeeder::send_all(const char* data, size_t size) {
  while (size > 0) {
    if (!wait_for(writing_end_.get(), POLLOUT)) return false;
    // Room for some bytes is not room for all: a blocking send could wait here, where the stop
    // byte goes unseen. MSG_NOSIGNAL turns a closed reader into an error instead of a SIGPIPE.
    const ssize_t sent = ::send(writing_end_.get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;  // the reader has closed its end
    }
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

void StreamFeeder::keep_tail(const char* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (size >= kTailSize) {
    tail_.assign(data + size - kTailSize, kTailSize);
    return;
  }
  tail_.append(data, size);
  // With 20 bytes held and 10 more come, the first 2 of the 30 are dropped.
  if (tail_.size() > kTailSize) tail_.erase(0, tail_.size() - kTailSize);
}

void StreamFeeder::feed() {
  keep_tail(source_.head.data(), source_.head.size());
  bytes_read_.store(source_.head.size(), std::memory_order_relaxed);
  if (send_all(source_.head.data(), source_.head.size())) {
    std::vector<char> buffer(kCopySize);
    for (;;) {
      if (!wait_for(source_.file.get(), POLLIN)) break;
      const long got = read_some(source_.file.get(), buffer.data(), buffer.size());
      if (got < 0) {
        // Saved first, as taking the lock may change errno.
        const int error = errno;
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = error;
        break;
      }
      if (got == 0) break;
      bytes_read_.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
      keep_tail(buffer.data(), static_cast<size_t>(got));
      if (!send_all(buffer.data(), static_cast<size_t>(got))) break;
    }
  }
  // The reader sees the end of the data.
  writing_end_.close();
}

}  // namespace tolp_internal
