// The six sequence matchers. They are global free functions because other
// packages also reach them as C-callables; all share tolp::Matcher's type.
#ifndef TOLP_MATCH_MATCHERS_H
#define TOLP_MATCH_MATCHERS_H

#include <string_view>

#include "tolp/matchers.h"

// Hamming distance (substitutions only); the pattern must lie at the start
// of the text, anywhere in it, or cover all of it.
MatchResult tolp_hm_starts(std::string_view pattern, std::string_view text, int max_distance,
                           char wildcard);
MatchResult tolp_hm_contains(std::string_view pattern, std::string_view text, int max_distance,
                             char wildcard);
MatchResult tolp_hm_global(std::string_view pattern, std::string_view text, int max_distance,
                           char wildcard);

// Edit distance through the host's aligner (levenshtein.h): the whole
// pattern against a prefix of the text, any substring of it, or all of it.
MatchResult tolp_lv_starts(std::string_view pattern, std::string_view text, int max_distance,
                           char wildcard);
MatchResult tolp_lv_contains(std::string_view pattern, std::string_view text, int max_distance,
                             char wildcard);
MatchResult tolp_lv_global(std::string_view pattern, std::string_view text, int max_distance,
                           char wildcard);

namespace tolp_internal {

constexpr MatchResult kNoMatch{0, 0, tolp::kNoMatchDistance};

// Whether a matcher's distance is a match under `max_distance`. The
// no-match distance never is, not even when the limit is 2147483647.
inline bool within_limit(int distance, int max_distance) {
  return distance != tolp::kNoMatchDistance && distance <= max_distance;
}

}  // namespace tolp_internal

#endif
