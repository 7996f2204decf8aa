/*
 * Finds how far low quality reaches in from each end with a running sum. The two scans are
 * independent, so their results may cross and the caller must reconcile them.
 */
#include "ops/preprocess_quality.h"

namespace tolp_internal {

namespace {

int score(char byte) { return static_cast<unsigned char>(byte) - 33; }

}  // namespace

size_t quality_start(const char* quality, size_t length, int cutoff) {
  if (cutoff <= 0) return 0;
  long sum = 0;
  long best = 0;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    sum += cutoff - score(quality[i]);
    if (sum < 0) break;
    if (sum > best) {
      best = sum;
      start = i + 1;
    }
  }
  return start;
}

size_t quality_stop(const char* quality, size_t length, int cutoff) {
  if (cutoff <= 0) return length;
  long sum = 0;
  long best = 0;
  size_t stop = length;
  for (size_t i = length; i-- > 0;) {
    sum += cutoff - score(quality[i]);
    if (sum < 0) break;
    // With cutoff 20 and scores 10, 15, 30, 30 inwards, the sums 10, 15, 5, -5 cut two bases.
    if (sum > best) {
      best = sum;
      stop = i;
    }
  }
  return stop;
}

}  // namespace tolp_internal
