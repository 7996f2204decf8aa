#include "engine/graph_wait.h"

#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace tolp_internal {

namespace {

// How often the calling thread asks the host about interrupts while the
// graph runs: short enough to feel immediate, long enough to cost nothing.
constexpr std::chrono::milliseconds kPollInterval(10);

}  // namespace

bool wait_polling_interrupts(tbb::flow::graph& graph, const tolp::TolpRunConfig& config,
                             const std::function<void()>& stop) {
  if (!config.interrupt_check) {
    graph.wait_for_all();
    return false;
  }
  std::promise<void> idle;
  std::future<void> done = idle.get_future();
  std::thread waiter([&graph, &idle] {
    try {
      graph.wait_for_all();
      idle.set_value();
    } catch (...) {
      idle.set_exception(std::current_exception());
    }
  });
  bool interrupted = false;
  std::exception_ptr poll_error;
  while (done.wait_for(kPollInterval) != std::future_status::ready) {
    if (interrupted || poll_error) continue;
    try {
      interrupted = config.interrupt_check(config.interrupt_data);
    } catch (...) {
      poll_error = std::current_exception();
    }
    if (interrupted || poll_error) stop();
  }
  waiter.join();
  done.get();
  if (poll_error) std::rethrow_exception(poll_error);
  return interrupted;
}

}  // namespace tolp_internal
