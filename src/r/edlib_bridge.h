// edlibR's registered routines as the Levenshtein matchers' aligner, which
// R_init_tolp installs.
#ifndef TOLP_R_EDLIB_BRIDGE_H
#define TOLP_R_EDLIB_BRIDGE_H

#include "match/levenshtein.h"

namespace tolp_internal {

// Each routine is looked up in edlibR on its first call, not here.
const Aligner& edlibr_aligner();

}  // namespace tolp_internal

#endif
