/*
 * Starts a run: caps the thread count, picks the serial or the parallel engine, and wraps it in
 * the host's start, end and report calls. run_operation lends the engine a poll of the host,
 * announces the end however the engine leaves, and reports only after a normal return.
 * excess_reads_notice turns the resulting input numbers into a line of text.
 */
#include "engine/run.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "core/errors.h"
#include "engine/run_graph.h"
#include "engine/run_host.h"
#include "engine/serial_engine.h"

namespace tolp_internal {

int capped_thread_count(int requested) {
  if (requested <= 1) return requested;
  // hardware_concurrency may return 0 when the count is unknown, so 2 is the floor: a request for
  // 4 then gives 2, and a request for 16 on 8 processors gives 8.
  const unsigned processors = std::max(2u, std::thread::hardware_concurrency());
  return static_cast<int>(std::min<unsigned>(static_cast<unsigned>(requested), processors));
}

std::vector<uint64_t> run_engine(const std::vector<std::string>& inputs, BlockKernel kernel,
                                 int threads, const tolp::TolpRunConfig& config,
                                 const std::vector<NamedOutput>& outputs,
                                 const ReadCountCheck& check_counts) {
  if (inputs.empty()) throw ArgumentError("tolp_run requires at least one input file");
  threads = capped_thread_count(threads);
  if (threads > 1)
    return parallel_tolp_run(inputs, std::move(kernel), threads, config, mem_store, outputs,
                             check_counts);
  return serial_tolp_run(inputs, kernel, config, mem_store, outputs, InputOrder::side_by_side,
                         check_counts);
}

namespace {

// The host's poll as the configuration's interrupt callback. Once the host
// has said stop, the answer stays stop.
struct HostPoll {
  RunHost* host;
  bool stopped = false;

  static bool check(void* data) {
    auto* poll = static_cast<HostPoll*>(data);
    if (!poll->stopped) poll->stopped = poll->host->interrupt_requested();
    return poll->stopped;
  }
};

}  // namespace

void run_operation(const std::vector<std::string>& inputs, const std::vector<NamedOutput>& outputs,
                   BlockKernel kernel, int threads, tolp::TolpRunConfig config,
                   const ReadCountCheck& check_counts) {
  if (inputs.empty()) throw ArgumentError("tolp_run requires at least one input file");
  RunHost& host = current_run_host();
  // The configuration points at this local, which outlives the engine call below.
  HostPoll poll{&host};
  config.interrupt_check = &HostPoll::check;
  config.interrupt_data = &poll;
  // The destructor tells the host that the run has ended on a throw as well, and the inner scope
  // makes that happen before report. It is built after run_started, so a throw from there is not
  // followed by run_ended.
  struct Ended {
    RunHost& host;
    ~Ended() { host.run_ended(); }
  };
  host.run_started();
  std::vector<uint64_t> excess;
  {
    const Ended ended{host};
    excess = run_engine(inputs, std::move(kernel), threads, config, outputs, check_counts);
  }
  host.report(inputs, excess, poll.stopped);
}

namespace {

// Appends format(k) for every k of `excess`, separated by ", ".
template <typename Format>
void append_each(std::string& line, const std::vector<uint64_t>& excess, Format format) {
  for (size_t i = 0; i < excess.size(); ++i) {
    if (i > 0) line += ", ";
    line += format(excess[i]);
  }
}

}  // namespace

// Numbers 0 and 2 with inputs a, b, c end the line in "0, 2 (paths: a, c)"; a number past the end
// of `inputs` throws from at().
std::string excess_reads_notice(const std::string& operation, const std::vector<uint64_t>& excess,
                                const std::vector<std::string>& inputs) {
  std::string line = operation + " detected excess reads from inputs: ";
  append_each(line, excess, [](uint64_t k) { return std::to_string(k); });
  line += " (paths: ";
  append_each(line, excess, [&](uint64_t k) { return inputs.at(k); });
  line += ")";
  return line;
}

}  // namespace tolp_internal
