/*
 * Counts, for each known adapter, the reads by where its k-mer first starts, and turns the counts
 * into cumulative shares. The k-mer codes and a bit set of their tails are worked out at compile
 * time; add_read tests each rolling code against the bit set before comparing whole codes.
 * Accumulators filled separately can be merged with add before adapter_content_rows reads them.
 */
#include "ops/adapter_content.h"

#include "ops/base_codes.h"

namespace tolp_internal {

namespace {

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
  // One bit per six-base tail: GGGGGG has code 2730, so it sets bit 42 of word 42.
  for (uint32_t code : kCodes) filter.words[(code & kTailMask) / 64] |= 1ULL << (code & 63);
  return filter;
}

constexpr TailFilter kTailFilter = tail_filter();

inline bool may_end_a_kmer(uint32_t code) {
  const uint32_t tail = code & kTailMask;
  return (kTailFilter.words[tail / 64] >> (tail & 63)) & 1;
}

}  // namespace

AdapterStarts& AdapterStarts::operator+=(const AdapterStarts& other) {
  for (size_t a = 0; a < reads.size(); ++a) reads[a] += other.reads[a];
  return *this;
}

void AdapterAccum::add_read(std::string_view sequence) {
  ++reads;
  first_starts.reach(sequence.size());
  std::array<bool, kAdapterKmers.size()> found{};
  size_t missing = kAdapterKmers.size();
  for_each_kmer<kAdapterKmerLength>(sequence, [&](uint32_t code, size_t start) {
    if (!may_end_a_kmer(code)) return true;
    for (size_t a = 0; a < kCodes.size(); ++a) {
      if (found[a] || code != kCodes[a]) continue;
      found[a] = true;
      ++first_starts.at(start).reads[a];
      // Once every k-mer has been found, the rest of the read cannot change a count, so the scan
      // stops.
      if (--missing == 0) return false;
    }
    return true;
  });
}

void AdapterAccum::add(const AdapterAccum& other) {
  first_starts.add(other.first_starts);
  reads += other.reads;
}

std::vector<AdapterContentRow> adapter_content_rows(const AdapterAccum& accum) {
  std::vector<AdapterContentRow> rows;
  if (accum.reads == 0) return rows;
  AdapterStarts cumulative;
  const double reads = static_cast<double>(accum.reads);
  accum.first_starts.for_each_group([&](const PositionSpan& span, const AdapterStarts& starts) {
    // Relies on groups coming from left to right: with 100 reads, 5 starts in the first group and
    // 3 in the second give 0.05, then 0.08.
    cumulative += starts;
    for (size_t a = 0; a < kAdapterKmers.size(); ++a)
      rows.push_back({static_cast<int>(span.first), kAdapterKmers[a].name,
                      static_cast<double>(cumulative.reads[a]) / reads,
                      static_cast<int>(span.last)});
  });
  return rows;
}

}  // namespace tolp_internal
