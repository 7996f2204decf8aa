#include "io/io_cancel.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tolp_internal {

namespace {

// The pipe lives as long as the process: a signal handler may write to it
// at any moment, so it is never closed. Nothing reads it but the drain in
// enable_io_cancellation, so a byte written by cancel_waiting_io() keeps
// it readable for every waiting poll at once.
std::atomic<int> wake_read_end{-1};
std::atomic<int> wake_write_end{-1};
std::atomic<bool> enabled{false};
std::atomic<bool> cancelled{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler reads and stores these");

bool make_wake_pipe() {
  if (wake_read_end.load() >= 0) return true;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wake_write_end.store(ends[1]);
  wake_read_end.store(ends[0]);
  return true;
}

}  // namespace

bool enable_io_cancellation() {
  if (!make_wake_pipe()) return false;
  // The flag first, then the drain: a signal during the drain leaves the
  // flag set, one after it leaves a byte and the flag set, so a readable
  // pipe always means a cancellation.
  cancelled.store(false);
  char sink[64];
  while (::read(wake_read_end.load(), sink, sizeof sink) > 0) {
  }
  enabled.store(true);
  return true;
}

void disable_io_cancellation() { enabled.store(false); }

void cancel_waiting_io() noexcept {
  cancelled.store(true);
  const int fd = wake_write_end.load();
  if (fd < 0) return;
  const char byte = 1;
  // A full pipe is readable already: a failed write loses nothing.
  const ssize_t ignored = ::write(fd, &byte, 1);
  (void)ignored;
}

bool io_cancelled() noexcept { return enabled.load() && cancelled.load(); }

bool wait_until_readable(int fd) {
  if (!enabled.load()) return true;
  for (;;) {
    if (cancelled.load()) {
      errno = EINTR;
      return false;
    }
    pollfd watched[2] = {{fd, POLLIN, 0}, {wake_read_end.load(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, -1);
    // A signal that is not a cancellation (or one whose flag the loop
    // sees next) only restarts the wait.
    if (ready < 0 && errno == EINTR) continue;
    // poll itself failed: the read that follows reports the descriptor's
    // fault, or waits as it would have without cancellation.
    if (ready < 0) return true;
    if (watched[1].revents != 0) {
      errno = EINTR;
      return false;
    }
    return true;
  }
}

}  // namespace tolp_internal
