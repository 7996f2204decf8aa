#include "interrupt.h"

#include <atomic>

#include "io/io_cancel.h"

namespace tolp_cli {

namespace {

// Lock-free, so the handler may store to it.
std::atomic<int> signal_seen{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free");

extern "C" void stop_on_signal(int signal) {
  int none = 0;
  signal_seen.compare_exchange_strong(none, signal);
  // A second signal of any of the kinds caught gets the default action.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (const int kind : kStoppingSignals) {
    struct sigaction current {};
    sigaction(kind, nullptr, &current);
    if (current.sa_handler == stop_on_signal) sigaction(kind, &fallback, nullptr);
  }
  tolp_internal::cancel_waiting_io();
}

}  // namespace

InterruptScope::InterruptScope() {
  signal_seen.store(0);
  tolp_internal::enable_io_cancellation();
  struct sigaction action {};
  action.sa_handler = stop_on_signal;
  // One handler at a time: the others wait until the flag and the
  // cancellation are in place.
  sigemptyset(&action.sa_mask);
  for (const int kind : kStoppingSignals) sigaddset(&action.sa_mask, kind);
  // No SA_RESTART: an open() waiting for a FIFO's writer returns EINTR on
  // the thread that took the signal. Every loop around a system call in
  // the engine retries EINTR unless the wait was cancelled.
  action.sa_flags = 0;
  for (size_t i = 0; i < std::size(kStoppingSignals); ++i) {
    const int kind = kStoppingSignals[i];
    sigaction(kind, nullptr, &previous_[i]);
    if (kind != SIGINT && previous_[i].sa_handler == SIG_IGN) continue;
    sigaction(kind, &action, nullptr);
  }
}

InterruptScope::~InterruptScope() {
  for (size_t i = 0; i < std::size(kStoppingSignals); ++i)
    sigaction(kStoppingSignals[i], &previous_[i], nullptr);
  tolp_internal::disable_io_cancellation();
}

int stopping_signal() { return signal_seen.load(); }

bool interrupt_requested(void*) { return signal_seen.load() != 0; }

void run_interruptible(tolp::TolpRunConfig config,
                       const std::function<void(const tolp::TolpRunConfig&)>& run) {
  InterruptScope scope;
  config.interrupt_check = interrupt_requested;
  config.interrupt_data = nullptr;
  run(config);
  if (interrupt_requested(nullptr)) throw Interrupted();
}

}  // namespace tolp_cli
