/*
 * Counts unequal bytes 16 at a time, then one by one for the rest. Each block becomes a mask with
 * one bit per mismatch, whose set bits are added to the total, and finish_tail carries that total
 * on through the last bytes. The scalar and SSE2 versions differ only in how they build the mask,
 * and the choice between them is made at compile time.
 */
#include "match/hamming_kernel.h"

#include "core/popcount16.h"
#include "tolp/matchers.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tolp_internal {

namespace {

constexpr uint64_t kBlock = 16;

inline bool mismatch(char x, char y, char wildcard) {
  return x != y && (wildcard == 0 || (x != wildcard && y != wildcard));
}

// Bytes of the bulk phase are followed by this tail, byte by byte; the
// count is returned only while it stays within the limit.
int finish_tail(const char* a, const char* b, uint64_t from, uint64_t len, int total,
                int max_distance, char wildcard) {
  for (uint64_t i = from; i < len; ++i) {
    // The total grows only on a mismatch: with 2 counted and a limit of 2, the next mismatch makes
    // 3 and ends the count.
    if (mismatch(a[i], b[i], wildcard) && ++total > max_distance) return tolp::kNoMatchDistance;
  }
  return total;
}

}  // namespace

int hamming_distance_scalar(const char* a, const char* b, uint64_t len, int max_distance,
                            char wildcard) {
  // Needed for empty ranges, where no later test of the limit runs and a total of 0 would be
  // returned.
  if (max_distance < 0) return tolp::kNoMatchDistance;
  // A length of 37 gives 32 bytes in blocks and a tail of 5.
  const uint64_t bulk = len - len % kBlock;
  int total = 0;
  for (uint64_t i = 0; i < bulk; i += kBlock) {
    unsigned mask = 0;
    for (uint64_t j = 0; j < kBlock; ++j)
      mask |= static_cast<unsigned>(mismatch(a[i + j], b[i + j], wildcard)) << j;
    total += popcount16(mask);
    if (total > max_distance) return tolp::kNoMatchDistance;
  }
  return finish_tail(a, b, bulk, len, total, max_distance, wildcard);
}

#ifdef __SSE2__
int hamming_distance_sse2(const char* a, const char* b, uint64_t len, int max_distance,
                          char wildcard) {
  if (max_distance < 0) return tolp::kNoMatchDistance;
  const uint64_t bulk = len - len % kBlock;
  const __m128i wild = _mm_set1_epi8(wildcard);
  int total = 0;
  for (uint64_t i = 0; i < bulk; i += kBlock) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i same = _mm_cmpeq_epi8(va, vb);
    // Without this test a wildcard of 0 would make NUL bytes match anything.
    if (wildcard != 0)
      same = _mm_or_si128(same, _mm_or_si128(_mm_cmpeq_epi8(va, wild), _mm_cmpeq_epi8(vb, wild)));
    // movemask sets a bit for each matching byte, so it is inverted; the inversion also sets the
    // upper 16 bits, which must be cut off. 0xFFFE, one mismatch in the first byte, becomes 1.
    total += popcount16(~static_cast<unsigned>(_mm_movemask_epi8(same)) & 0xFFFFu);
    if (total > max_distance) return tolp::kNoMatchDistance;
  }
  return finish_tail(a, b, bulk, len, total, max_distance, wildcard);
}
#endif

}  // namespace tolp_internal

int tolp_global_hamming_distance(const char* a, const char* b, uint64_t len, int max_distance,
                                 char wildcard) {
#ifdef __SSE2__
  return tolp_internal::hamming_distance_sse2(a, b, len, max_distance, wildcard);
#else
  return tolp_internal::hamming_distance_scalar(a, b, len, max_distance, wildcard);
#endif
}
