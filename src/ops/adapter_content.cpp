#include "ops/adapter_content.h"

#include "ops/base_codes.h"

namespace tolp_internal {

namespace {

constexpr uint32_t kKmerMask = (1u << (2 * kAdapterKmerLength)) - 1;

constexpr std::array<uint32_t, kAdapterKmers.size()> kmer_codes() {
  std::array<uint32_t, kAdapterKmers.size()> codes{};
  for (size_t a = 0; a < kAdapterKmers.size(); ++a)
    codes[a] = kmer_code(kAdapterKmers[a].kmer, kAdapterKmerLength);
  return codes;
}

constexpr std::array<uint32_t, kAdapterKmers.size()> kCodes = kmer_codes();

// Which codes of the last six bases end some adapter k-mer: most
// positions of a read fail this one test and compare nothing else.
constexpr uint32_t kTailMask = (1u << 12) - 1;

struct TailFilter {
  uint64_t words[(kTailMask + 1) / 64];
};

constexpr TailFilter tail_filter() {
  TailFilter filter{};
  for (uint32_t code : kCodes) filter.words[(code & kTailMask) / 64] |= 1ULL << (code & 63);
  return filter;
}

constexpr TailFilter kTailFilter = tail_filter();

inline bool may_end_a_kmer(uint32_t code) {
  const uint32_t tail = code & kTailMask;
  return (kTailFilter.words[tail / 64] >> (tail & 63)) & 1;
}

}  // namespace

void AdapterAccum::add_read(std::string_view sequence) {
  ++reads;
  if (sequence.size() > longest) {
    longest = sequence.size();
    for (auto& starts : first_starts) starts.resize(longest, 0);
  }
  // The k-mer ending at j is read as a rolling 24-bit code; it is whole
  // once 12 bases have passed since the last byte that is not a base.
  uint32_t code = 0;
  size_t whole_from = kAdapterKmerLength - 1;
  std::array<bool, kAdapterKmers.size()> found{};
  size_t missing = kAdapterKmers.size();
  const size_t length = sequence.size();
  for (size_t j = 0; j < length; ++j) {
    const uint8_t base = code_of(sequence[j]);
    if (base == kNotABase) {
      whole_from = j + kAdapterKmerLength;
      code = 0;
      continue;
    }
    code = ((code << 2) | base) & kKmerMask;
    if (!may_end_a_kmer(code) || j < whole_from) continue;
    for (size_t a = 0; a < kCodes.size(); ++a) {
      if (found[a] || code != kCodes[a]) continue;
      found[a] = true;
      ++first_starts[a][j + 1 - kAdapterKmerLength];
      if (--missing == 0) return;
    }
  }
}

void AdapterAccum::add(const AdapterAccum& other) {
  if (other.longest > longest) {
    longest = other.longest;
    for (auto& starts : first_starts) starts.resize(longest, 0);
  }
  for (size_t a = 0; a < first_starts.size(); ++a)
    for (size_t j = 0; j < other.first_starts[a].size(); ++j)
      first_starts[a][j] += other.first_starts[a][j];
  reads += other.reads;
}

std::vector<AdapterContentRow> adapter_content_rows(const AdapterAccum& accum) {
  std::vector<AdapterContentRow> rows;
  if (accum.reads == 0) return rows;
  rows.reserve(accum.longest * kAdapterKmers.size());
  std::array<uint64_t, kAdapterKmers.size()> cumulative{};
  const double reads = static_cast<double>(accum.reads);
  for (size_t j = 0; j < accum.longest; ++j) {
    for (size_t a = 0; a < kAdapterKmers.size(); ++a) {
      cumulative[a] += accum.first_starts[a][j];
      rows.push_back({static_cast<int>(j + 1), kAdapterKmers[a].name,
                      static_cast<double>(cumulative[a]) / reads});
    }
  }
  return rows;
}

}  // namespace tolp_internal
