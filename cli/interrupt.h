// Signals that end a run: Ctrl-C (SIGINT), SIGTERM (what `timeout`, Slurm
// and other schedulers send) and SIGHUP (a closed terminal). The first
// such signal only raises a flag that the engine polls and cancels every
// read waiting for input (io/io_cancel.h), so the run stops at once, even
// while it waits on an idle pipe, and removes the outputs it started; a
// second signal ends the program at once.
#ifndef TOLP_CLI_INTERRUPT_H
#define TOLP_CLI_INTERRUPT_H

#include <csignal>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "core/read.h"

namespace tolp_cli {

inline constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Thrown by the host when a run stopped because of a signal.
struct Interrupted : std::runtime_error {
  Interrupted() : std::runtime_error("interrupted") {}
};

// Installs the flag-raising handlers for its lifetime, then puts back the
// ones from before. A SIGTERM or SIGHUP ignored by the parent (`nohup`)
// stays ignored; SIGINT is always caught, since a shell ignores it for
// every job a script starts in the background, where `kill -INT` is
// meant.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previous_[std::size(kStoppingSignals)] {};
};

// The first signal that stopped a run (SIGINT, SIGTERM or SIGHUP), 0 when
// none did. It stays set after the scope ends, for the program's exit
// status (128 + the signal's number).
int stopping_signal();

// The engine's interrupt_check: whether a signal arrived; `data` is unused.
bool interrupt_requested(void* data);

// Runs `run` with `config` polling for signals. The engine removes its
// outputs when it sees the flag, and then returns as if done; this throws
// Interrupted instead, so the caller never reports the run as finished.
void run_interruptible(tolp::TolpRunConfig config,
                       const std::function<void(const tolp::TolpRunConfig&)>& run);

}  // namespace tolp_cli

#endif
