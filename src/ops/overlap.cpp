#include "ops/overlap.h"

#include <algorithm>
#include <cmath>

namespace tolp_internal {

namespace {

bool is_n(char c) { return c == 'N' || c == 'n'; }

// ceil(length * rate) kept inside [0, length]: a rate of 1 or more already
// allows every position, and a rate that is not a number allows none
// (the conversion of NaN or of a huge product to int would be undefined).
int allowed_mismatches(int length, double rate) {
  if (!(rate > 0)) return 0;
  if (rate >= 1) return length;
  return std::min(length, static_cast<int>(std::ceil(length * rate)));
}

}  // namespace

int find_overlap(const char* seq1, int len1, const char* seq2, int len2, int min_overlap,
                 double max_mismatch_rate, int& mismatches, bool n_is_mismatch) {
  int length = std::min(len1, len2);
  if (length < min_overlap) {
    mismatches = 0;
    return 0;
  }
  for (; length >= min_overlap; --length) {
    const int allowed = allowed_mismatches(length, max_mismatch_rate);
    if (length <= 0) {
      mismatches = 0;
      return length;
    }
    const char* tail = seq1 + (len1 - length);
    int count = 0;
    int j = 0;
    for (; j < length; ++j) {
      const char a = tail[j];
      const char b = seq2[j];
      if (a != b || (n_is_mismatch && (is_n(a) || is_n(b)))) {
        if (++count > allowed) break;
      }
    }
    if (j == length) {
      mismatches = count;
      return length;
    }
  }
  mismatches = -1;
  return 0;
}

}  // namespace tolp_internal
