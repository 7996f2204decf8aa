// Process-wide option store: four integers read into a TolpRunConfig when
// an operation starts. No lock: only R's main thread touches it.
#ifndef TOLP_CORE_OPTIONS_H
#define TOLP_CORE_OPTIONS_H

#include <string>

#include "core/read.h"

// Reads an option and, when `set` is true, changes it. Returns the value
// from before the call in both modes.
int tolp_options(const std::string& name, int value, bool set);

// Whether paths ending in .fifo can be used by this build.
bool tolp_fifo_supported();

namespace tolp_internal {

// A run configuration from the current option values.
tolp::TolpRunConfig config_from_options(bool serial_kernel, uint64_t max_reads);

}  // namespace tolp_internal

#endif
