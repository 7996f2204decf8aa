// The C++ tests' aligner for the Levenshtein matchers: libedlib, as the
// program uses it, installed before any test runs.
#include "edlib_aligner.h"

namespace {

const bool installed = [] {
  tolp_internal::install_levenshtein_aligner(tolp_cli::libedlib_aligner());
  return true;
}();

}  // namespace
