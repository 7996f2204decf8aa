#include "ops/kmer_scan.h"

#include <algorithm>
#include <cmath>

namespace tolp_internal {

namespace {

// Which codes of a k-mer's last six bases end one of the sought k-mers:
// almost every position of a read fails this one test and compares
// nothing else.
class LastBasesFilter {
 public:
  explicit LastBasesFilter(const std::vector<uint32_t>& codes) {
    for (uint32_t code : codes) words_[(code & kMask) / 64] |= uint64_t{1} << (code & 63);
  }
  bool may_match(uint32_t code) const { return (words_[(code & kMask) / 64] >> (code & 63)) & 1; }

 private:
  static constexpr uint32_t kMask = (1u << 12) - 1;
  uint64_t words_[(kMask + 1) / 64] = {};
};

}  // namespace

std::vector<std::vector<KmerHit>> first_kmer_hits(const std::vector<std::string>& reads,
                                                  size_t read_count,
                                                  const std::vector<uint32_t>& codes) {
  std::vector<std::vector<KmerHit>> hits(codes.size());
  const LastBasesFilter filter(codes);
  std::vector<size_t> found_in(codes.size());  // 1 + the last read each code was found in
  for (size_t r = 0; r < read_count && r < reads.size(); ++r) {
    for_each_kmer(reads[r], [&](uint32_t code, size_t start) {
      if (!filter.may_match(code)) return;
      for (size_t c = 0; c < codes.size(); ++c) {
        if (code != codes[c] || found_in[c] == r + 1) continue;
        found_in[c] = r + 1;
        hits[c].push_back({r, start});
      }
    });
  }
  return hits;
}

size_t reads_needed(size_t least, double share, size_t reads) {
  return std::max(least, static_cast<size_t>(std::ceil(share * static_cast<double>(reads))));
}

std::vector<std::string_view> tails_from_hits(const std::vector<std::string>& reads,
                                              const std::vector<KmerHit>& hits, size_t back) {
  std::vector<std::string_view> tails;
  tails.reserve(hits.size());
  for (const KmerHit& hit : hits)
    if (hit.position >= back)
      tails.push_back(std::string_view(reads[hit.read]).substr(hit.position - back));
  return tails;
}

}  // namespace tolp_internal
