#include "host.h"

#include <iostream>

#include "engine/run.h"

namespace tolp_cli {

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
