// Ctrl-C during a run: the first SIGINT only raises a flag that the engine
// polls, so it stops at the next block and removes the outputs it started;
// a second SIGINT ends the program at once.
#ifndef TOLP_CLI_INTERRUPT_H
#define TOLP_CLI_INTERRUPT_H

#include <csignal>
#include <functional>
#include <stdexcept>

#include "core/read.h"

namespace tolp_cli {

// Thrown by the host when a run stopped because of SIGINT.
struct Interrupted : std::runtime_error {
  Interrupted() : std::runtime_error("interrupted") {}
};

// Installs the flag-raising SIGINT handler for its lifetime, then puts
// back the one from before.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previous_ {};
};

// The engine's interrupt_check: whether SIGINT arrived; `data` is unused.
bool interrupt_requested(void* data);

// Runs `run` with `config` polling for SIGINT. The engine removes its
// outputs when it sees the flag, and then returns as if done; this throws
// Interrupted instead, so the caller never reports the run as finished.
void run_interruptible(tolp::TolpRunConfig config,
                       const std::function<void(const tolp::TolpRunConfig&)>& run);

}  // namespace tolp_cli

#endif
