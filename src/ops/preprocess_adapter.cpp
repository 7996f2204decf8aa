#include "ops/preprocess_adapter.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tolp_internal {

namespace {

// Stands for N in the stored adapter: no read byte with its case bit
// cleared equals it, so the fast comparison always falls through to the
// wildcard test.
constexpr char kAnyBase = '\xFF';

char upper(char c) { return static_cast<char>(c & 0xDF); }

bool is_acgt(char c) {
  const char u = upper(c);
  return u == 'A' || u == 'C' || u == 'G' || u == 'T';
}

}  // namespace

AdapterSearch::AdapterSearch(const std::string& adapter, double error_rate, int min_overlap)
    : min_overlap_(static_cast<size_t>(std::max(1, min_overlap))) {
  adapter_.reserve(adapter.size());
  for (const char c : adapter) adapter_ += upper(c) == 'N' ? kAnyBase : upper(c);
  // A rate times a length can land just below the whole number it stands
  // for (0.57 * 100 is 56.99...); the small margin keeps such products at
  // the number meant.
  allowed_.resize(adapter_.size() + 1);
  for (size_t length = 0; length <= adapter_.size(); ++length)
    allowed_[length] = static_cast<int>(std::floor(error_rate * static_cast<double>(length) + 1e-9));
}

namespace {

// Whether seq[0, length) matches adapter[0, length) with at most `allowed`
// mismatches; stops at the first mismatch past the limit, which for most
// starts of a read without adapter is within the first few bases.
inline bool matches_at(const char* seq, const char* adapter, size_t length, int allowed) {
  for (size_t i = 0; i < length; ++i) {
    const char base = seq[i];
    if (upper(base) == adapter[i]) continue;
    if (adapter[i] == kAnyBase && is_acgt(base)) continue;
    if (--allowed < 0) return false;
  }
  return true;
}

#ifdef __SSE2__
constexpr size_t kLanes = 16;

// The first of the 16 starts 0 .. 15 of seq, each compared over the whole
// adapter, that matches with at most `allowed` mismatches; kLanes when
// none does. Lane i of a counter holds the matches of start i, so one
// pass per adapter base serves all 16 starts: cheaper than 16 early-exit
// loops whose exits the processor cannot predict. Reads seq[0, 15 + size).
size_t first_full_match(const char* seq, const char* adapter, size_t size, int allowed) {
  const __m128i case_bit = _mm_set1_epi8(static_cast<char>(0xDF));
  const __m128i a = _mm_set1_epi8('A');
  const __m128i c = _mm_set1_epi8('C');
  const __m128i g = _mm_set1_epi8('G');
  const __m128i t = _mm_set1_epi8('T');
  __m128i matches = _mm_setzero_si128();
  for (size_t j = 0; j < size; ++j) {
    const __m128i bases = _mm_and_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(seq + j)), case_bit);
    __m128i same;
    if (adapter[j] == kAnyBase)
      same = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bases, a), _mm_cmpeq_epi8(bases, c)),
                          _mm_or_si128(_mm_cmpeq_epi8(bases, g), _mm_cmpeq_epi8(bases, t)));
    else
      same = _mm_cmpeq_epi8(bases, _mm_set1_epi8(adapter[j]));
    matches = _mm_sub_epi8(matches, same);  // a true lane is -1
  }
  // Enough matches: more than size - allowed - 1 (signed bytes hold up to
  // 127, which the caller's size limit keeps within).
  const __m128i needed = _mm_set1_epi8(static_cast<char>(static_cast<int>(size) - allowed - 1));
  const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(matches, needed)));
  return hits == 0 ? kLanes : static_cast<size_t>(__builtin_ctz(hits));
}

// Counters are signed bytes.
constexpr size_t kMaxVectorAdapter = 127;
#endif

}  // namespace

size_t AdapterSearch::find(const char* seq, size_t length) const {
  const size_t size = adapter_.size();
  if (size < min_overlap_ || length < min_overlap_) return length;
  const char* adapter = adapter_.data();
  size_t p = 0;
#ifdef __SSE2__
  // Starts whose comparison covers the whole adapter, 16 at a time while
  // the loads stay inside the read.
  if (size <= kMaxVectorAdapter && length >= size) {
    const int allowed = allowed_[size];
    for (; p + kLanes + size <= length + 1; p += kLanes) {
      const size_t lane = first_full_match(seq + p, adapter, size, allowed);
      if (lane < kLanes) return p + lane;
    }
  }
#endif
  const size_t last = length - min_overlap_;
  for (; p <= last; ++p) {
    const size_t compared = std::min(size, length - p);
    if (matches_at(seq + p, adapter, compared, allowed_[compared])) return p;
  }
  return length;
}

}  // namespace tolp_internal
