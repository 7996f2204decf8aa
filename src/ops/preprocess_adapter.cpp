#include "ops/preprocess_adapter.h"

#include <algorithm>
#include <cmath>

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

bool AdapterSearch::matches_at(const char* seq, size_t length) const {
  int budget = allowed_[length];
  const char* adapter = adapter_.data();
  for (size_t i = 0; i < length; ++i) {
    const char base = seq[i];
    if (upper(base) == adapter[i]) continue;
    if (adapter[i] == kAnyBase && is_acgt(base)) continue;
    if (--budget < 0) return false;
  }
  return true;
}

size_t AdapterSearch::find(const char* seq, size_t length) const {
  const size_t size = adapter_.size();
  if (size < min_overlap_ || length < min_overlap_) return length;
  const size_t last = length - min_overlap_;
  for (size_t p = 0; p <= last; ++p)
    if (matches_at(seq + p, std::min(size, length - p))) return p;
  return length;
}

}  // namespace tolp_internal
