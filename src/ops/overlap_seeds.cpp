#include "ops/overlap_seeds.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ops/base_codes.h"

namespace tolp_internal {

namespace {

struct Seed {
  uint32_t code;
  int position;  // in seq2
};

// The seeds of seq2[0, end): k-mers of A, C, G and T only (either case,
// as base_codes reads them), sorted by code.
std::vector<Seed> seeds_of(const char* seq2, int end) {
  std::vector<Seed> seeds;
  for (int j = 0; j + kOverlapSeedLength <= end; j += std::max(1, j / kOverlapSeedDensity)) {
    uint32_t code = 0;
    int k = 0;
    for (; k < kOverlapSeedLength; ++k) {
      const uint8_t base = code_of(seq2[j + k]);
      if (base == kNotABase) break;
      code = (code << 2) | base;
    }
    if (k == kOverlapSeedLength) seeds.push_back({code, j});
  }
  std::sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) {
    return a.code != b.code ? a.code < b.code : a.position < b.position;
  });
  return seeds;
}

// The distinct codes of the seeds in an open-addressing table: code to the
// first of its seeds. Small enough to stay in the caches while seq1 is
// read.
class SeedTable {
 public:
  explicit SeedTable(const std::vector<Seed>& seeds) {
    size_t size = 64;
    while (size < 2 * seeds.size()) size *= 2;
    slots_.assign(size, kEmpty);
    shift_ = 32;
    for (size_t s = size; s > 1; s /= 2) --shift_;
    for (size_t s = 0; s < seeds.size(); ++s) {
      if (s > 0 && seeds[s].code == seeds[s - 1].code) continue;
      size_t slot = home(seeds[s].code);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<int>(s);
    }
  }

  // The first seed with `code`, or -1.
  int find(uint32_t code, const std::vector<Seed>& seeds) const {
    for (size_t slot = home(code);; slot = (slot + 1) & (slots_.size() - 1)) {
      const int s = slots_[slot];
      if (s == kEmpty) return -1;
      if (seeds[static_cast<size_t>(s)].code == code) return s;
    }
  }

 private:
  static constexpr int kEmpty = -1;
  size_t home(uint32_t code) const { return (code * 0x9E3779B1u) >> shift_; }
  std::vector<int> slots_;  // seed index, or kEmpty
  int shift_ = 0;
};

}  // namespace

std::vector<int> seeded_overlap_lengths(const char* seq1, int len1, const char* seq2,
                                        int above, int longest) {
  std::vector<int> lengths;
  if (longest <= above || longest < kOverlapSeedLength) return lengths;
  const std::vector<Seed> seeds = seeds_of(seq2, longest);
  if (seeds.empty()) return lengths;
  const SeedTable table(seeds);
  const int last_seed = std::max_element(seeds.begin(), seeds.end(), [](const Seed& a,
                                                                         const Seed& b) {
                          return a.position < b.position;
                        })->position;
  // seq1's k-mers at i propose len1 - i + j for seeds at j: only those from
  // len1 - longest on can propose at most `longest`, only those before
  // len1 - above + last_seed more than `above`.
  const int from = std::max(0, len1 - longest);
  const int to = std::min(len1 - kOverlapSeedLength, len1 - above - 1 + last_seed);
  // Hits per seed code (indexed by its first seed), counted past the cap
  // so that a repeated code is known as one.
  std::vector<int> hit_count(seeds.size(), 0);
  std::vector<std::pair<int, int>> hits;  // (first seed of the code, i)
  const int scanned = std::max(0, to + kOverlapSeedLength - from);
  for_each_kmer<kOverlapSeedLength>(
      std::string_view(seq1 + from, static_cast<size_t>(scanned)), [&](uint32_t code, size_t start) {
        const int s = table.find(code, seeds);
        if (s < 0 || ++hit_count[static_cast<size_t>(s)] > kMaxSeedHits) return;
        hits.emplace_back(s, from + static_cast<int>(start));
      });
  for (const auto& [first, at] : hits) {
    if (hit_count[static_cast<size_t>(first)] > kMaxSeedHits) continue;
    for (size_t s = static_cast<size_t>(first); s < seeds.size() && seeds[s].code == seeds[first].code;
         ++s) {
      const int length = len1 - at + seeds[s].position;
      if (length > above && length <= longest) lengths.push_back(length);
    }
  }
  // Votes per length, then the best supported, then longest first.
  std::sort(lengths.begin(), lengths.end());
  std::vector<std::pair<int, int>> votes;  // (votes, length)
  for (size_t a = 0; a < lengths.size();) {
    size_t b = a;
    while (b < lengths.size() && lengths[b] == lengths[a]) ++b;
    votes.emplace_back(static_cast<int>(b - a), lengths[a]);
    a = b;
  }
  const size_t kept = std::min(votes.size(), static_cast<size_t>(kMaxOverlapCandidates));
  std::partial_sort(votes.begin(), votes.begin() + static_cast<std::ptrdiff_t>(kept), votes.end(),
                    [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a > b; });
  lengths.clear();
  for (size_t c = 0; c < kept; ++c) lengths.push_back(votes[c].second);
  std::sort(lengths.begin(), lengths.end(), [](int a, int b) { return a > b; });
  return lengths;
}

}  // namespace tolp_internal
