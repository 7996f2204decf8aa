#include "ops/preprocess_adapter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ops/base_codes.h"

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

AdapterSearch::AdapterSearch(const std::string& adapter, double error_rate, int min_overlap,
                             bool indels)
    : min_overlap_(static_cast<size_t>(std::max(1, min_overlap))), indels_(indels) {
  adapter_.reserve(adapter.size());
  for (const char c : adapter) {
    given_ += upper(c);
    adapter_ += upper(c) == 'N' ? kAnyBase : upper(c);
  }
  // A rate times a length can land just below the whole number it stands
  // for (0.57 * 100 is 56.99...); the small margin keeps such products at
  // the number meant.
  allowed_.resize(adapter_.size() + 1);
  for (size_t length = 0; length <= adapter_.size(); ++length)
    allowed_[length] = static_cast<int>(std::floor(error_rate * static_cast<double>(length) + 1e-9));
  aligned_ = std::min(adapter_.size(), kMaxAlignedAdapter);
  for (size_t i = 0; i < aligned_; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    const uint64_t reversed_bit = uint64_t{1} << (aligned_ - 1 - i);
    for (const char base : {'A', 'C', 'G', 'T'}) {
      if (adapter_[i] != kAnyBase && adapter_[i] != base) continue;
      for (const char byte : {base, static_cast<char>(base | 0x20)}) {
        equal_[static_cast<unsigned char>(byte)] |= bit;
        equal_reversed_[static_cast<unsigned char>(byte)] |= reversed_bit;
      }
    }
  }
  // Pieces of at least kMinSeed bases: by chance one read of 150 bases in
  // about 27 holds one of two 6-base pieces; shorter pieces would match
  // most reads and save nothing. At most kMaxSeed, so that a bit set of
  // all codes stays at 8 KiB.
  constexpr size_t kMinSeed = 6, kMaxSeed = 8;
  const size_t pieces = static_cast<size_t>(allowed_[aligned_]) + 1;
  const size_t length = std::min(kMaxSeed, aligned_ / pieces);
  bool usable = length >= kMinSeed;
  for (size_t i = 0; usable && i < pieces * length; ++i) usable = adapter_[i] != kAnyBase;
  if (usable) {
    seed_length_ = length;
    seed_reach_ = (pieces - 1) * length + static_cast<size_t>(allowed_[aligned_]);
    seeds_.assign((size_t{1} << (2 * length)) / 64, 0);
    for (size_t p = 0; p < pieces; ++p) {
      const uint32_t code = kmer_code(adapter_.data() + p * length, length);
      seeds_[code / 64] |= uint64_t{1} << (code % 64);
    }
  }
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

int mismatches(const char* seq, const char* adapter, size_t length) {
  int count = 0;
  for (size_t i = 0; i < length; ++i)
    count += !(upper(seq[i]) == adapter[i] || (adapter[i] == kAnyBase && is_acgt(seq[i])));
  return count;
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

AdapterMatch AdapterSearch::find(const char* seq, size_t length) const {
  return indels_ ? find_aligned(seq, length) : find_substitutions(seq, length);
}

AdapterMatch AdapterSearch::find_substitutions(const char* seq, size_t length) const {
  AdapterMatch match;
  match.start = length;
  const size_t size = adapter_.size();
  if (size < min_overlap_ || length < min_overlap_) return match;
  const auto found_at = [&](size_t p) {
    match.start = p;
    match.adapter_bases = std::min(size, length - p);
    match.partial = match.adapter_bases < size;
    match.errors = mismatches(seq + p, adapter_.data(), match.adapter_bases);
    return match;
  };
  const char* adapter = adapter_.data();
  size_t p = 0;
#ifdef __SSE2__
  // Starts whose comparison covers the whole adapter, 16 at a time while
  // the loads stay inside the read.
  if (size <= kMaxVectorAdapter && length >= size) {
    const int allowed = allowed_[size];
    for (; p + kLanes + size <= length + 1; p += kLanes) {
      const size_t lane = first_full_match(seq + p, adapter, size, allowed);
      if (lane < kLanes) return found_at(p + lane);
    }
  }
#endif
  const size_t last = length - min_overlap_;
  for (; p <= last; ++p) {
    const size_t compared = std::min(size, length - p);
    if (matches_at(seq + p, adapter, compared, allowed_[compared])) return found_at(p);
  }
  return match;
}

namespace {

uint64_t low_bits(size_t n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// One column of the bit-parallel edit-distance matrix: the vertical deltas
// (plus in `pv`, minus in `mv`) of one text base, given which pattern rows
// equal it. Returns how the last row changed (+1, 0, -1). `first_row_cost`
// is 1 when the top row rises with every text base (an alignment that must
// start at the text's first base), 0 when it stays at 0 (any start).
inline int advance(uint64_t eq, uint64_t& pv, uint64_t& mv, uint64_t mask, uint64_t top,
                   uint64_t first_row_cost) {
  const uint64_t xv = eq | mv;
  const uint64_t xh = (((((eq & pv) + pv) & mask) ^ pv) | eq);
  uint64_t ph = mv | (~(xh | pv) & mask);
  uint64_t mh = pv & xh;
  const int change = (ph & top) ? 1 : ((mh & top) ? -1 : 0);
  ph = ((ph << 1) | first_row_cost) & mask;
  mh = (mh << 1) & mask;
  pv = mh | (~(xv | ph) & mask);
  mv = ph & xv;
  return change;
}

}  // namespace

size_t AdapterSearch::seed_first_column(const char* seq, size_t length) const {
  if (seed_length_ == 0) return 0;
  // Any alignment at the read's end lies within its last size + k bases.
  const size_t end_window = aligned_ + static_cast<size_t>(allowed_[aligned_]);
  const size_t tail = length > end_window ? length - end_window : 0;
  const uint32_t mask = static_cast<uint32_t>((uint64_t{1} << (2 * seed_length_)) - 1);
  uint32_t code = 0;
  size_t valid = 0;
  // A seed up to seed_reach_ bases past the window's start may belong to
  // an alignment that starts before it.
  const size_t scan_end = std::min(length, tail + seed_reach_ + seed_length_);
  for (size_t j = 0; j < scan_end; ++j) {
    const uint8_t base = code_of(seq[j]);
    if (base == kNotABase) {
      valid = 0;
      continue;
    }
    code = ((code << 2) | base) & mask;
    if (++valid < seed_length_) continue;
    if ((seeds_[code / 64] >> (code % 64)) & 1) {
      const size_t seed_start = j + 1 - seed_length_;
      return seed_start > seed_reach_ ? std::min(tail, seed_start - seed_reach_) : 0;
    }
  }
  return tail;
}

AdapterMatch AdapterSearch::find_aligned(const char* seq, size_t length) const {
  AdapterMatch match;
  match.start = length;
  const size_t size = aligned_;
  if (size < min_overlap_ || length < min_overlap_) return match;
  const uint64_t mask = low_bits(size);
  const uint64_t top = uint64_t{1} << (size - 1);
  const int whole_allowed = allowed_[size];
  uint64_t pv = mask, mv = 0;
  int cost = static_cast<int>(size);  // of the whole adapter ending at the current base
  // The first base at which the whole adapter ends within its limit, then
  // up to that many bases more for a cheaper end of the same occurrence.
  size_t best_end = 0;
  int best_cost = whole_allowed + 1;
  size_t last_column = length;
  for (size_t j = seed_first_column(seq, length); j < last_column; ++j) {
    cost += advance(equal_[static_cast<unsigned char>(seq[j])], pv, mv, mask, top, 0);
    if (cost < best_cost) {
      if (best_end == 0) last_column = std::min(length, j + 1 + static_cast<size_t>(whole_allowed));
      best_cost = cost;
      best_end = j + 1;
    }
  }
  size_t bases = best_end > 0 ? size : 0;
  size_t end = best_end;
  int errors = best_cost;
  if (last_column == length) {
    // Every base was read, so the deltas of the last column give the cost
    // of each adapter prefix ending at the read's end. The best score wins,
    // the whole adapter included when it ends there; the longer on a tie.
    // A whole adapter that ends before the read's end is further left than
    // any prefix at the end, and wins.
    int best_score = std::numeric_limits<int>::min();
    if (bases > 0)
      best_score = end < length ? std::numeric_limits<int>::max()
                                : static_cast<int>(size) - 2 * errors;
    int prefix_cost = 0;
    for (size_t i = 1; i < size; ++i) {
      prefix_cost += static_cast<int>((pv >> (i - 1)) & 1) - static_cast<int>((mv >> (i - 1)) & 1);
      if (i < min_overlap_ || prefix_cost > allowed_[i]) continue;
      const int score = static_cast<int>(i) - 2 * prefix_cost;
      if (score >= best_score) {
        best_score = score;
        bases = i;
        end = length;
        errors = prefix_cost;
      }
    }
  }
  if (bases == 0) return match;
  match.start = aligned_start(seq, end, bases, errors);
  match.adapter_bases = bases;
  match.errors = errors;
  // The read ends inside the adapter: a prefix was aligned at its end, or
  // the aligned first kMaxAlignedAdapter bases leave no room for the rest.
  match.partial = bases < size ? true : end + (adapter_.size() - size) > length;
  match.indel = end - match.start != bases ||
                mismatches(seq + match.start, adapter_.data(), bases) != errors;
  return match;
}

size_t AdapterSearch::aligned_start(const char* seq, size_t end, size_t bases, int errors) const {
  // The adapter prefix read backwards against the read backwards from
  // `end`: each base count at which it costs `errors` is a stretch the
  // alignment may take.
  const uint64_t mask = low_bits(bases);
  const uint64_t top = uint64_t{1} << (bases - 1);
  const unsigned shift = static_cast<unsigned>(aligned_ - bases);
  const size_t span = std::min(end, bases + static_cast<size_t>(errors));
  uint64_t pv = mask, mv = 0;
  int cost = static_cast<int>(bases);
  // Of the stretches at that cost, the one as long as the adapter part
  // (substitutions, no indel) wins, as a sequencing error is far likelier
  // than an indel; then the shortest.
  size_t best = span;
  for (size_t j = 0; j < span; ++j) {
    const uint64_t eq = (equal_reversed_[static_cast<unsigned char>(seq[end - 1 - j])] >> shift) &
                        mask;
    cost += advance(eq, pv, mv, mask, top, 1);
    if (cost > errors) continue;
    if (j + 1 == bases) return end - bases;
    if (best == span) best = j + 1;
    if (j + 1 > bases) break;
  }
  return end - best;
}

}  // namespace tolp_internal
