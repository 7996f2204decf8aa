// Public interface of tolp for packages that declare `LinkingTo: tolp`.
//
// The records (`tolp::Read`, `tolp::TolpRunConfig`, `tolp::Kernel`) are
// header-only; the engine itself is reached through R's C-callable
// registry, so the consuming package needs no link step against tolp. Its
// NAMESPACE must import from tolp (so that tolp is loaded and has
// registered its routines) and it must call these on R's main thread.
// Failures arrive as C++ exceptions; wrap calls in Rcpp's BEGIN_RCPP /
// END_RCPP (or equivalent) so that they become R errors, and an interrupt
// becomes an R interrupt.
#ifndef TOLP_H
#define TOLP_H

#include <R_ext/Rdynload.h>

#include <string>
#include <vector>

#include "tolp/matchers.h"
#include "tolp/records.h"

namespace tolp {

// Signature of the C-callable "tolp_run".
using RunFunction = void (*)(const std::vector<std::string>& inputs, Kernel kernel, int threads,
                             TolpRunConfig config);
// Signature of the C-callable "tolp_concat".
using ConcatFunction = void (*)(const std::vector<std::string>& inputs, const std::string& output,
                                int threads, TolpRunConfig config);
// Signature of the C-callable "tolp_options".
using OptionsFunction = int (*)(const std::string& name, int value, bool set);

// Runs `kernel` over `inputs` (serially for threads <= 1): one read per
// input and position, outputs chosen per read by the returned paths, output
// order equal to input order. Throws on failure after removing the outputs.
inline void run(const std::vector<std::string>& inputs, Kernel kernel, int threads,
                const TolpRunConfig& config) {
  static const RunFunction run_function =
      reinterpret_cast<RunFunction>(R_GetCCallable("tolp", "tolp_run"));
  run_function(inputs, std::move(kernel), threads, config);
}

// Writes the reads of every input, one input after the other, to `output`
// (any format by its ending). Throws on failure after removing the output.
inline void concat(const std::vector<std::string>& inputs, const std::string& output,
                   int threads, const TolpRunConfig& config) {
  static const ConcatFunction concat_function =
      reinterpret_cast<ConcatFunction>(R_GetCCallable("tolp", "tolp_concat"));
  concat_function(inputs, output, threads, config);
}

// One of the six matchers by its registered name ("tolp_hm_starts",
// "tolp_hm_contains", "tolp_hm_global", "tolp_lv_starts", "tolp_lv_contains",
// "tolp_lv_global"); see tolp/matchers.h.
inline Matcher matcher(const char* name) {
  return reinterpret_cast<Matcher>(R_GetCCallable("tolp", name));
}

// Reads an option ("blocksize", "tolp_compress_level", "zstd_compress_level",
// "gzip_compress_level") and, when `set` is true, changes it; returns the
// value from before the call.
inline int options(const std::string& name, int value = 0, bool set = false) {
  static const OptionsFunction options_function =
      reinterpret_cast<OptionsFunction>(R_GetCCallable("tolp", "tolp_options"));
  return options_function(name, value, set);
}

// A run configuration from tolp's current options, as tolp's own
// operations build theirs.
inline TolpRunConfig config_from_options(bool serial_kernel = false, uint64_t max_reads = 0) {
  return TolpRunConfig(static_cast<uint64_t>(options("blocksize")), options("tolp_compress_level"),
                       options("zstd_compress_level"), options("gzip_compress_level"),
                       serial_kernel, max_reads);
}

}  // namespace tolp

#endif
