/*
 * Hands out libedlib's three functions as one static Aligner, built on first call.
 */
#include "edlib_aligner.h"

namespace tolp_cli {

const tolp_internal::Aligner& libedlib_aligner() {
  static const tolp_internal::Aligner aligner{edlibNewAlignConfig, edlibAlign,
                                              edlibFreeAlignResult};
  return aligner;
}

}  // namespace tolp_cli
