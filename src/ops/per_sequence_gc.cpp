#include "ops/per_sequence_gc.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/popcount16.h"

namespace tolp_internal {

size_t gc_counted_length(size_t length) {
  if (length < 100) return length;
  if (length < 1000) return length / 100 * 100;
  return length / 1000 * 1000;
}

namespace {

// floor(a / b) for b > 0.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// ceil(a / b) for b > 0.
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

}  // namespace

// A percentage x = (2g +- 1) * 100 / (2L) rounded half up is
// floor(((2g +- 1) * 100 + L) / (2L)), computed in integers so that no
// rounding of a double moves a bin edge.
GcBinRange gc_bin_range(uint64_t gc, uint64_t length) {
  const int64_t g = static_cast<int64_t>(gc), l = static_cast<int64_t>(length);
  const int64_t first = floor_div((2 * g - 1) * 100 + l, 2 * l);
  const int64_t last = floor_div((2 * g + 1) * 100 + l, 2 * l);
  return {static_cast<int>(std::max<int64_t>(first, 0)),
          static_cast<int>(std::min<int64_t>(last, kGcBins - 1))};
}

// The counts g whose range reaches bin p: last(g) >= p holds from
// g >= (2Lp - L - 100) / 200 on, first(g) <= p while g < (2Lp + L + 100) / 200.
uint64_t gc_counts_covering(int bin, uint64_t length) {
  const int64_t l = static_cast<int64_t>(length), p = bin;
  const int64_t lowest = std::max<int64_t>(0, ceil_div(2 * l * p - l - 100, 200));
  const int64_t highest = std::min<int64_t>(l, ceil_div(2 * l * p + l + 100, 200) - 1);
  return highest >= lowest ? static_cast<uint64_t>(highest - lowest + 1) : 0;
}

namespace {

// G, C, g and c among the first `length` bytes of `bases`, counted without
// a branch (whether a base is G or C cannot be predicted): setting bit 5
// folds each letter onto its lower case, and no other byte lands on 'g' or
// 'c'. Sixteen bytes are looked at once where the machine allows it; the
// count is the same either way.
uint64_t count_gc(const char* bases, size_t length) {
  uint64_t gc = 0;
  size_t j = 0;
#if defined(__SSE2__)
  const __m128i bit5 = _mm_set1_epi8(0x20);
  const __m128i lower_g = _mm_set1_epi8('g');
  const __m128i lower_c = _mm_set1_epi8('c');
  for (; j + 16 <= length; j += 16) {
    const __m128i folded =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bases + j)), bit5);
    const __m128i is_gc =
        _mm_or_si128(_mm_cmpeq_epi8(folded, lower_g), _mm_cmpeq_epi8(folded, lower_c));
    gc += static_cast<uint64_t>(popcount16(static_cast<unsigned>(_mm_movemask_epi8(is_gc))));
  }
#endif
  for (; j < length; ++j) {
    const unsigned folded = static_cast<unsigned char>(bases[j]) | 0x20u;
    gc += static_cast<uint64_t>(folded == 'g') + static_cast<uint64_t>(folded == 'c');
  }
  return gc;
}

}  // namespace

void GcAccum::add_read(std::string_view sequence) {
  const size_t counted = gc_counted_length(sequence.size());
  const uint64_t gc = count_gc(sequence.data(), counted);
  const GcBinRange range = gc_bin_range(gc, counted);
  std::array<uint64_t, kGcBins>& bins = covering[counted];
  for (int bin = range.first; bin <= range.last; ++bin) ++bins[bin];
}

void GcAccum::add(const GcAccum& other) {
  for (const auto& [length, bins] : other.covering) {
    std::array<uint64_t, kGcBins>& mine = covering[length];
    for (int bin = 0; bin < kGcBins; ++bin) mine[bin] += bins[bin];
  }
}

std::vector<double> fitted_normal(const std::vector<double>& counts) {
  std::vector<double> normal(counts.size(), 0.0);
  if (counts.empty()) return normal;
  double total = 0;
  for (double c : counts) total += c;
  if (total <= 0) return normal;
  const size_t peak = static_cast<size_t>(std::max_element(counts.begin(), counts.end()) -
                                          counts.begin());
  const double near_peak = counts[peak] * 0.9;
  double position_sum = 0, bins = 0;
  for (size_t i = peak + 1; i-- > 0 && counts[i] > near_peak;) {
    position_sum += static_cast<double>(i);
    ++bins;
  }
  for (size_t i = peak + 1; i < counts.size() && counts[i] > near_peak; ++i) {
    position_sum += static_cast<double>(i);
    ++bins;
  }
  const double mode = position_sum / bins;
  double squares = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    const double d = static_cast<double>(i) - mode;
    squares += d * d * counts[i];
  }
  const double deviation = total > 1 ? std::sqrt(squares / (total - 1)) : 0;
  if (deviation <= 0) {
    normal[static_cast<size_t>(std::lround(mode))] = total;
    return normal;
  }
  const double scale = total / (deviation * std::sqrt(2 * M_PI));
  for (size_t i = 0; i < counts.size(); ++i) {
    const double z = (static_cast<double>(i) - mode) / deviation;
    normal[i] = scale * std::exp(-0.5 * z * z);
  }
  return normal;
}

std::vector<GcRow> per_sequence_gc_rows(const GcAccum& accum) {
  std::vector<GcRow> rows;
  if (accum.covering.empty()) return rows;
  std::vector<double> counts(kGcBins, 0.0);
  for (const auto& [length, bins] : accum.covering)
    for (int bin = 0; bin < kGcBins; ++bin)
      if (bins[bin] != 0)
        counts[bin] += static_cast<double>(bins[bin]) /
                       static_cast<double>(gc_counts_covering(bin, length));
  const std::vector<double> normal = fitted_normal(counts);
  for (int bin = 0; bin < kGcBins; ++bin) rows.push_back({bin, counts[bin], normal[bin]});
  return rows;
}

}  // namespace tolp_internal
