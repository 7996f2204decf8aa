// Levenshtein matching over an edit-distance aligner with edlib's entry
// points. The engine never links an aligner itself: the program and the
// tests install libedlib (cli/edlib_aligner.cpp), the R package edlibR's
// routines (src/r/edlib_bridge.cpp).
#ifndef TOLP_MATCH_LEVENSHTEIN_H
#define TOLP_MATCH_LEVENSHTEIN_H

#include <edlib.h>

#include <string_view>
#include <vector>

#include "tolp/matchers.h"

namespace tolp_internal {

// The three aligner routines the matchers call, with edlib's signatures.
struct Aligner {
  EdlibAlignConfig (*new_align_config)(int k, EdlibAlignMode mode, EdlibAlignTask task,
                                       const EdlibEqualityPair* additional_equalities,
                                       int additional_equalities_length);
  EdlibAlignResult (*align)(const char* query, int query_length, const char* target,
                            int target_length, const EdlibAlignConfig config);
  void (*free_align_result)(EdlibAlignResult result);
};

// The aligner behind tolp_lv_starts, tolp_lv_contains and tolp_lv_global,
// which the host installs once at start-up: the R package edlibR's
// routines, the program and the C++ tests libedlib itself. Until then the
// matchers fail with "no aligner installed for the Levenshtein matchers".
void install_levenshtein_aligner(const Aligner& aligner);
const Aligner& levenshtein_aligner();

// Pairs (wildcard, c) for every byte c other than the wildcard that occurs
// in the pattern or the text, in increasing unsigned byte order; none
// without a wildcard (0).
std::vector<EdlibEqualityPair> build_equality_pairs(std::string_view pattern,
                                                    std::string_view text, char wildcard);

// The whole pattern aligned to the text in `mode` (global, prefix or
// infix). A negative limit matches nothing; 2147483647 means no limit.
// Throws "edlib_align returned an error" when the aligner fails.
MatchResult levenshtein_match(const Aligner& aligner, EdlibAlignMode mode,
                              std::string_view pattern, std::string_view text, int max_distance,
                              char wildcard);

}  // namespace tolp_internal

#endif
