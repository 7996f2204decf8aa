#include "ops/adapter_content.h"

namespace tolp_internal {

namespace {

constexpr uint32_t kKmerMask = (1u << (2 * kAdapterKmerLength)) - 1;

// 2-bit code of a base, or -1 for anything else.
constexpr int base_code(char base) {
  switch (base) {
    case 'A': case 'a': return 0;
    case 'C': case 'c': return 1;
    case 'G': case 'g': return 2;
    case 'T': case 't': return 3;
    default: return -1;
  }
}

constexpr uint32_t kmer_code(const char* kmer) {
  uint32_t code = 0;
  for (size_t j = 0; j < kAdapterKmerLength; ++j)
    code = (code << 2) | static_cast<uint32_t>(base_code(kmer[j]));
  return code;
}

constexpr std::array<uint32_t, kAdapterKmers.size()> kmer_codes() {
  std::array<uint32_t, kAdapterKmers.size()> codes{};
  for (size_t a = 0; a < kAdapterKmers.size(); ++a) codes[a] = kmer_code(kAdapterKmers[a].kmer);
  return codes;
}

constexpr std::array<uint32_t, kAdapterKmers.size()> kCodes = kmer_codes();

}  // namespace

void AdapterAccum::add_read(std::string_view sequence) {
  ++reads;
  if (sequence.size() > longest) {
    longest = sequence.size();
    for (auto& starts : first_starts) starts.resize(longest, 0);
  }
  // The k-mer ending at j is read as a rolling 24-bit code; `run` counts
  // the bases since the last one that is not A, C, G or T.
  uint32_t code = 0;
  size_t run = 0;
  std::array<bool, kAdapterKmers.size()> found{};
  size_t missing = kAdapterKmers.size();
  for (size_t j = 0; j < sequence.size() && missing > 0; ++j) {
    const int base = base_code(sequence[j]);
    if (base < 0) {
      run = 0;
      continue;
    }
    code = ((code << 2) | static_cast<uint32_t>(base)) & kKmerMask;
    if (++run < kAdapterKmerLength) continue;
    for (size_t a = 0; a < kCodes.size(); ++a) {
      if (found[a] || code != kCodes[a]) continue;
      found[a] = true;
      --missing;
      ++first_starts[a][j + 1 - kAdapterKmerLength];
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
