#include "ops/overlap.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ops/overlap_seeds.h"

namespace tolp_internal {

namespace {

bool is_n(char c) { return c == 'N' || c == 'n'; }

// ceil(length * rate) kept inside [0, length]: a rate of 1 or more already
// allows every position, and a rate that is not a number allows none
// (the conversion of NaN or of a huge product to int would be undefined).
// The search asks this once per length it tries; the product is smaller
// than length in magnitude, and a conversion truncates toward zero, so
// the ceiling is the truncation plus one when a positive fraction was cut,
// which costs less than std::ceil on targets without a rounding
// instruction.
int allowed_mismatches(int length, double rate) {
  if (!(rate > 0)) return 0;
  if (rate >= 1) return length;
  const double product = length * rate;
  const int whole = static_cast<int>(product);
  return std::min(length, whole + static_cast<int>(whole < product));
}

#if defined(__SSE2__)
// Bytes of a 16-byte compare that are not all ones: summed by psadbw as
// 0 or 1 each, fewer instructions than a popcount of the movemask on the
// default x86-64 target, which has no POPCNT.
inline int mismatched_bytes(__m128i equal) {
  const __m128i differ = _mm_andnot_si128(equal, _mm_set1_epi8(1));
  const __m128i halves = _mm_sad_epu8(differ, _mm_setzero_si128());
  return _mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4);
}
#endif

// Mismatches between a[0, length) and b[0, length), counting stops once
// they pass `allowed`. Sixteen positions are compared at once where the
// machine allows it; the count is the same either way.
int count_mismatches(const char* a, const char* b, int length, int allowed, bool n_is_mismatch) {
  int count = 0;
  int j = 0;
#if defined(__SSE2__)
  const __m128i upper_n = _mm_set1_epi8('N');
  const __m128i lower_n = _mm_set1_epi8('n');
  for (; j + 16 <= length; j += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j));
    __m128i equal = _mm_cmpeq_epi8(x, y);
    if (n_is_mismatch) {
      // Equal bytes are both N or neither, so looking at one side suffices.
      const __m128i is_n = _mm_or_si128(_mm_cmpeq_epi8(x, upper_n), _mm_cmpeq_epi8(x, lower_n));
      equal = _mm_andnot_si128(is_n, equal);
    }
    count += mismatched_bytes(equal);
    if (count > allowed) return count;
  }
#endif
  for (; j < length; ++j) {
    const char x = a[j];
    const char y = b[j];
    if (x != y || (n_is_mismatch && (is_n(x) || is_n(y)))) {
      if (++count > allowed) return count;
    }
  }
  return count;
}

// The longest length from `longest` down to `shortest` that passes, as
// found = true; found = false when none does. A length of 0 or less passes
// with no mismatches.
bool longest_passing(const char* seq1, int len1, const char* seq2, int longest, int shortest,
                     double max_mismatch_rate, bool n_is_mismatch, int& length, int& mismatches) {
  for (length = longest; length >= shortest; --length) {
    const int allowed = allowed_mismatches(length, max_mismatch_rate);
    if (length <= 0) {
      length = 0;
      mismatches = 0;
      return true;
    }
    const int count =
        count_mismatches(seq1 + (len1 - length), seq2, length, allowed, n_is_mismatch);
    if (count <= allowed) {
      mismatches = count;
      return true;
    }
  }
  return false;
}

}  // namespace

int find_overlap(const char* seq1, int len1, const char* seq2, int len2, int min_overlap,
                 double max_mismatch_rate, int& mismatches, bool n_is_mismatch) {
  const int longest = std::min(len1, len2);
  if (longest < min_overlap) {
    mismatches = 0;
    return 0;
  }
  int length = 0;
  if (longest > kExhaustiveOverlap) {
    std::vector<int> candidates = seeded_overlap_lengths(
        seq1, len1, seq2, std::max(kExhaustiveOverlap, min_overlap - 1), longest);
    if (candidates.empty() || candidates.front() != longest)
      candidates.insert(candidates.begin(), longest);
    for (const int candidate : candidates)
      if (longest_passing(seq1, len1, seq2, candidate, candidate, max_mismatch_rate,
                          n_is_mismatch, length, mismatches))
        return length;
  }
  if (longest_passing(seq1, len1, seq2, std::min(longest, kExhaustiveOverlap), min_overlap,
                      max_mismatch_rate, n_is_mismatch, length, mismatches))
    return length;
  mismatches = -1;
  return 0;
}

}  // namespace tolp_internal
