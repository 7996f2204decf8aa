// The program's aligner for the Levenshtein matchers: libedlib itself,
// where the R package goes through edlibR's registered routines.
#include "match/levenshtein.h"

namespace tolp_internal {

const Aligner& levenshtein_aligner() {
  static const Aligner aligner{edlibNewAlignConfig, edlibAlign, edlibFreeAlignResult};
  return aligner;
}

}  // namespace tolp_internal
