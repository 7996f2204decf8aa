/*
 * Keeps one host pointer per thread, which nested scopes save and restore, so scopes must end in
 * reverse order on their own thread.
 */
#include "engine/run_host.h"

namespace tolp_internal {

namespace {

RunHost default_host;
thread_local RunHost* current_host = nullptr;

}  // namespace

void RunHost::report(const std::vector<std::string>&, const std::vector<uint64_t>&, bool) {}

RunHostScope::RunHostScope(RunHost& host) : previous_(current_host) { current_host = &host; }

RunHostScope::~RunHostScope() { current_host = previous_; }

RunHost& current_run_host() { return current_host ? *current_host : default_host; }

}  // namespace tolp_internal
