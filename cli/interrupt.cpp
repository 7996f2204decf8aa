#include "interrupt.h"

#include <atomic>

namespace tolp_cli {

namespace {

// Lock-free, so the handler may store to it.
std::atomic<bool> sigint_seen{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal flag must be lock-free");

extern "C" void raise_flag(int) { sigint_seen.store(true); }

}  // namespace

InterruptScope::InterruptScope() {
  sigint_seen.store(false);
  struct sigaction action {};
  action.sa_handler = raise_flag;
  sigemptyset(&action.sa_mask);
  // The handler removes itself: a second Ctrl-C gets the default action.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previous_);
}

InterruptScope::~InterruptScope() { sigaction(SIGINT, &previous_, nullptr); }

bool interrupt_requested(void*) { return sigint_seen.load(); }

void run_interruptible(tolp::TolpRunConfig config,
                       const std::function<void(const tolp::TolpRunConfig&)>& run) {
  InterruptScope scope;
  config.interrupt_check = interrupt_requested;
  config.interrupt_data = nullptr;
  run(config);
  if (interrupt_requested(nullptr)) throw Interrupted();
}

}  // namespace tolp_cli
