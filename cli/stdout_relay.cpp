#include "stdout_relay.h"

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/errors.h"
#include "engine/side_files.h"
#include "io/file_descriptor.h"

namespace tolp_cli {

namespace {

struct Relay {
  int write_end = -1;
  std::thread copier;
  int error = 0;  // why fd 1 took no more, set by the copier before it ends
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

// After fd 1 refused a write, the rest is read and dropped, so the run
// still ends (instead of blocking on, or dying of, a pipe nobody reads)
// and the failure is reported when the relay is finished.
void copy_to_stdout(int read_end, int* error) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(read_end, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (*error == 0 && !write_all(STDOUT_FILENO, buffer, got)) *error = errno != 0 ? errno : EIO;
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
    state.copier = std::thread(copy_to_stdout, ends[0], &state.error);
  }
  return "/dev/fd/" + std::to_string(state.write_end);
}

int finish_standard_output() {
  Relay& state = relay();
  if (state.write_end < 0) return state.error;
  ::close(state.write_end);
  state.write_end = -1;
  state.copier.join();
  return state.error;
}

void finish_relayed_reads() {
  const int error = finish_standard_output();
  if (error != 0)
    throw tolp_internal::WriteError(
        tolp_internal::with_reason("cannot write to standard output", error));
}

void finish_relayed_reads(const std::vector<std::string>& outputs) {
  tolp_internal::CommittedOutputs committed(outputs);
  finish_relayed_reads();
  committed.keep();
}

}  // namespace tolp_cli
