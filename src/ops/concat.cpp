/*
 * Rejects an empty output path, then passes the inputs to the engine's concatenation with a
 * configuration built from the current options.
 */
#include "ops/concat.h"

#include <stdexcept>

#include "core/errors.h"
#include "core/options.h"
#include "engine/concat.h"

void run_tolp_concat(const std::vector<std::string>& input, const std::string& output,
                      int threads) {
  if (output.empty()) throw tolp_internal::ArgumentError("output must be a non-empty string");
  tolp_concat(input, output, threads, tolp_internal::config_from_options(false, 0));
}
