#include "host.h"

#include <iostream>

#include "engine/run.h"

namespace tolp_cli {

void CliHost::run_started() {
  signals_.emplace();
  if (progress_wanted()) progress_.emplace();
}

void CliHost::run_ended() noexcept {
  progress_.reset();
  signals_.reset();
}

bool CliHost::interrupt_requested() {
  if (progress_) progress_->tick();
  return tolp_cli::interrupt_requested(nullptr);
}

void CliHost::report(const std::vector<std::string>& inputs, const std::vector<uint64_t>& excess,
                     bool stopped) {
  // The engine has removed its outputs already; the caller must not
  // report the run as done.
  if (stopped) throw Interrupted();
  if (!excess.empty())
    std::cerr << "tolp: warning: " << tolp_internal::excess_reads_notice("tolp_run", excess, inputs)
              << std::endl;
}

}  // namespace tolp_cli
