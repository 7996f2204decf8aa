// libedlib itself as the Levenshtein matchers' aligner, for the hosts
// without R: the program and the C++ tests. The R package goes through
// edlibR's registered routines instead.
#ifndef TOLP_CLI_EDLIB_ALIGNER_H
#define TOLP_CLI_EDLIB_ALIGNER_H

#include "match/levenshtein.h"

namespace tolp_cli {

const tolp_internal::Aligner& libedlib_aligner();

}  // namespace tolp_cli

#endif
