// The program as the engine's host: a signal that ends runs (SIGINT,
// SIGTERM, SIGHUP; interrupt.h) is the interrupt poll (while a run goes on,
// the first one only raises a flag), a stopped run ends in Interrupted, and
// the excess-read notice goes to standard error. While a run goes on, the
// interrupt poll also draws its progress line on a terminal
// (terminal_progress.h).
#ifndef TOLP_CLI_HOST_H
#define TOLP_CLI_HOST_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_host.h"
#include "interrupt.h"
#include "terminal_progress.h"

namespace tolp_cli {

class CliHost : public tolp_internal::RunHost {
 public:
  void run_started() override;
  void run_ended() noexcept override;
  bool interrupt_requested() override;
  void report(const std::vector<std::string>& inputs, const std::vector<uint64_t>& excess,
              bool stopped) override;

 private:
  std::optional<InterruptScope> signals_;
  std::optional<TerminalProgress> progress_;
};

}  // namespace tolp_cli

#endif
