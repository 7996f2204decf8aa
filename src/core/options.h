// Process-wide option store: four integers read into a TolpRunConfig when
// an operation starts, and the quality encoding that FASTQ text inputs are
// opened with (kept here, not in the published TolpRunConfig, as the code
// of a QualityEncoding). No lock: only R's main thread touches it.
#ifndef TOLP_CORE_OPTIONS_H
#define TOLP_CORE_OPTIONS_H

#include <string>

#include "core/quality_encoding.h"
#include "core/read.h"

// Reads an option and, when `set` is true, changes it. Returns the value
// from before the call in both modes. "quality_encoding" takes and gives
// the codes of QualityEncoding (0 auto, 33, 64).
int tolp_options(const std::string& name, int value, bool set);

// Whether paths ending in .fifo can be used by this build.
bool tolp_fifo_supported();

namespace tolp_internal {

// A run configuration from the current option values.
tolp::TolpRunConfig config_from_options(bool serial_kernel, uint64_t max_reads);

// The encoding FASTQ text inputs opened now are read with.
QualityEncoding quality_encoding_option();

// Sets the quality encoding for its lifetime and then puts back the one
// before: for an operation that must read its inputs' bytes one way
// whatever the option says.
class QualityEncodingScope {
 public:
  explicit QualityEncodingScope(QualityEncoding encoding);
  ~QualityEncodingScope();
  QualityEncodingScope(const QualityEncodingScope&) = delete;
  QualityEncodingScope& operator=(const QualityEncodingScope&) = delete;

 private:
  QualityEncoding before_;
};

}  // namespace tolp_internal

#endif
