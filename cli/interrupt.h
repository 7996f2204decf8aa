// Ctrl-C during a run: the first SIGINT only raises a flag that the engine
// polls, so it stops at the next block and removes the outputs it started;
// a second SIGINT ends the program at once.
#ifndef TOLP_CLI_INTERRUPT_H
#define TOLP_CLI_INTERRUPT_H

#include <csignal>
#include <stdexcept>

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

}  // namespace tolp_cli

#endif
