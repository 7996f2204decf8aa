// What a run needs from the program around the engine: an interrupt poll,
// and what to do with the excess-read notice and with a stop. The host is
// a value the caller installs for its thread (RunHostScope) before it
// calls an operation; the R package installs one per .Call, the program
// one per run of a subcommand; without one (the C++ tests) runs cannot be
// stopped and the notice is dropped: the engine itself writes nothing to
// the console.
#ifndef TOLP_ENGINE_RUN_HOST_H
#define TOLP_ENGINE_RUN_HOST_H

#include <cstdint>
#include <string>
#include <vector>

namespace tolp_internal {

class RunHost {
 public:
  virtual ~RunHost() = default;
  // On the calling thread, before a run and after it, however it ended.
  virtual void run_started() {}
  virtual void run_ended() noexcept {}
  // Asked between blocks, only on the thread that started the run; true
  // stops it, and the engine removes its outputs.
  virtual bool interrupt_requested() { return false; }
  // After a run that did not fail: `stopped` when interrupt_requested said
  // so, else the inputs with excess reads (excess_reads_notice words
  // them). May throw (a host's signal that the run was stopped). The
  // default reports nothing.
  virtual void report(const std::vector<std::string>& inputs, const std::vector<uint64_t>& excess,
                      bool stopped);
};

// Makes `host` the host of the runs this thread starts while the scope
// lives; the one before comes back after.
class RunHostScope {
 public:
  explicit RunHostScope(RunHost& host);
  ~RunHostScope();
  RunHostScope(const RunHostScope&) = delete;
  RunHostScope& operator=(const RunHostScope&) = delete;

 private:
  RunHost* previous_;
};

// The host of this thread's runs: the innermost scope's, or the default.
RunHost& current_run_host();

}  // namespace tolp_internal

#endif
