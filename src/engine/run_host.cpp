#include "engine/run_host.h"

#include <iostream>

#include "engine/run.h"

namespace tolp_internal {

namespace {

RunHost default_host;
thread_local RunHost* current_host = nullptr;

}  // namespace

void RunHost::report(const std::vector<std::string>& inputs, const std::vector<uint64_t>& excess,
                     bool) {
  if (!excess.empty()) std::cerr << excess_reads_notice("tolp_run", excess, inputs) << std::endl;
}

RunHostScope::RunHostScope(RunHost& host) : previous_(current_host) { current_host = &host; }

RunHostScope::~RunHostScope() { current_host = previous_; }

RunHost& current_run_host() { return current_host ? *current_host : default_host; }

}  // namespace tolp_internal
