// The result record and function type of tolp's six sequence matchers, for
// packages that fetch them with R_GetCCallable("tolp", "tolp_hm_starts")
// and so on. The layout of MatchResult is part of that interface.
#ifndef TOLP_MATCHERS_H
#define TOLP_MATCHERS_H

#include <cstdint>
#include <string_view>

// Where a pattern matched in a text, and with how many edits.
struct MatchResult {
  uint64_t start;    // 0-based position in the text of the first matched byte
  uint64_t end;      // 0-based position of the last matched byte (inclusive)
  int32_t distance;  // edits; tolp::kNoMatchDistance when nothing matched
};

namespace tolp {

// Distance of every "no match" result, reported with start 0 and end 0.
// Decide by distance, never by start or end.
constexpr int32_t kNoMatchDistance = 2147483647;

// tolp_hm_starts, tolp_hm_contains, tolp_hm_global, tolp_lv_starts,
// tolp_lv_contains and tolp_lv_global all have this type: (pattern, text,
// max_distance (inclusive; 2147483647 = no limit; negative = never a
// match), wildcard byte (0 = none)).
using Matcher = MatchResult (*)(std::string_view pattern, std::string_view text,
                                int max_distance, char wildcard);

}  // namespace tolp

#endif
