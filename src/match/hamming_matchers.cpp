// The Hamming matchers: one kernel call per candidate position. A negative
// limit accepts nothing, not even the empty pattern.
#include "match/hamming_kernel.h"
#include "match/matchers.h"

using tolp_internal::kNoMatch;

namespace {

// The end is inclusive: start 3 and length 4 give 3 to 6. A length of 0 at start 0 would wrap
// around, so callers handle the empty pattern first.
MatchResult matched(uint64_t start, uint64_t length, int distance) {
  return MatchResult{start, start + length - 1, distance};
}

}  // namespace

MatchResult tolp_hm_starts(std::string_view pattern, std::string_view text, int max_distance,
                           char wildcard) {
  const uint64_t m = pattern.size();
  if (max_distance < 0 || text.size() < m) return kNoMatch;
  if (m == 0) return MatchResult{0, 0, 0};
  // Only the first m bytes of the text are compared; whatever follows them is ignored.
  const int d = tolp_global_hamming_distance(pattern.data(), text.data(), m, max_distance, wildcard);
  return tolp_internal::within_limit(d, max_distance) ? matched(0, m, d) : kNoMatch;
}

MatchResult tolp_hm_contains(std::string_view pattern, std::string_view text, int max_distance,
                             char wildcard) {
  const uint64_t m = pattern.size();
  const uint64_t n = text.size();
  if (max_distance < 0 || n < m) return kNoMatch;
  if (m == 0) return MatchResult{0, 0, 0};
  int best = tolp::kNoMatchDistance;
  uint64_t best_start = 0;
  // The last start is n - m: 5 bytes of text and a pattern of 3 try 0, 1 and 2.
  for (uint64_t i = 0; i + m <= n; ++i) {
    // A position over the limit yields kNoMatchDistance, the starting value of best, so it can
    // never replace a position within the limit.
    const int d =
        tolp_global_hamming_distance(pattern.data(), text.data() + i, m, max_distance, wildcard);
    // No later position can beat 0, and an earlier 0 would have returned already, so this is the
    // leftmost exact match.
    if (d == 0) return matched(i, m, 0);
    // Strictly smaller, so ties keep the leftmost position.
    if (d < best) {
      best = d;
      best_start = i;
    }
  }
  return tolp_internal::within_limit(best, max_distance) ? matched(best_start, m, best) : kNoMatch;
}

MatchResult tolp_hm_global(std::string_view pattern, std::string_view text, int max_distance,
                           char wildcard) {
  const uint64_t m = pattern.size();
  // Unlike tolp_hm_starts, a longer text is refused too.
  if (max_distance < 0 || text.size() != m) return kNoMatch;
  if (m == 0) return MatchResult{0, 0, 0};
  const int d = tolp_global_hamming_distance(pattern.data(), text.data(), m, max_distance, wildcard);
  return tolp_internal::within_limit(d, max_distance) ? matched(0, m, d) : kNoMatch;
}
