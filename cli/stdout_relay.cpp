#include "stdout_relay.h"

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tolp_cli {

namespace {

struct Relay {
  int write_end = -1;
  std::thread copier;
};

Relay& relay() {
  static Relay state;
  return state;
}

bool write_all(int fd, const char* data, ssize_t length) {
  while (length > 0) {
    const ssize_t wrote = ::write(fd, data, static_cast<size_t>(length));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    length -= wrote;
  }
  return true;
}

void copy_to_stdout(int read_end) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(read_end, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !write_all(STDOUT_FILENO, buffer, got)) break;
  }
  ::close(read_end);
}

}  // namespace

std::string standard_output_path() {
  struct stat info;
  if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return "/dev/stdout";
  Relay& state = relay();
  if (state.write_end < 0) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("could not create a pipe to standard output");
    state.write_end = ends[1];
    state.copier = std::thread(copy_to_stdout, ends[0]);
  }
  return "/dev/fd/" + std::to_string(state.write_end);
}

void finish_standard_output() {
  Relay& state = relay();
  if (state.write_end < 0) return;
  ::close(state.write_end);
  state.write_end = -1;
  state.copier.join();
}

}  // namespace tolp_cli
