#include "ops/de_novo_adapter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ops/adapter_consensus.h"
#include "ops/kmer_scan.h"

namespace tolp_internal {

namespace {

// The distinct k-mers of one read: an open-addressing set that forgets
// everything in O(1) between reads by moving to a new stamp.
class ReadKmerSet {
 public:
  // Empties the set and makes room for `kmers` insertions.
  void start(size_t kmers) {
    size_t slots = 64;
    while (slots < 2 * kmers) slots *= 2;
    if (slots > keys_.size()) {
      keys_.assign(slots, 0);
      stamps_.assign(slots, 0);
      stamp_ = 0;
    }
    if (++stamp_ == 0) {  // wrapped: old stamps would look current
      std::fill(stamps_.begin(), stamps_.end(), 0);
      stamp_ = 1;
    }
  }

  // Whether `code` was new to the set.
  bool insert(uint32_t code) {
    const size_t mask = keys_.size() - 1;
    size_t slot = (code * 2654435761u) & mask;
    while (stamps_[slot] == stamp_) {
      if (keys_[slot] == code) return false;
      slot = (slot + 1) & mask;
    }
    keys_[slot] = code;
    stamps_[slot] = stamp_;
    return true;
  }

 private:
  std::vector<uint32_t> keys_;
  std::vector<uint32_t> stamps_;
  uint32_t stamp_ = 0;
};

// Least-significant-digit radix sort of 24-bit codes, a byte per pass:
// linear in the count, where a comparison sort of millions of codes would
// take most of the detection's time.
void sort_codes(std::vector<uint32_t>& codes) {
  std::vector<uint32_t> buffer(codes.size());
  for (int shift = 0; shift < 24; shift += 8) {
    size_t starts[257] = {};
    for (uint32_t code : codes) ++starts[((code >> shift) & 0xff) + 1];
    for (int b = 0; b < 256; ++b) starts[b + 1] += starts[b];
    for (uint32_t code : codes) buffer[starts[(code >> shift) & 0xff]++] = code;
    codes.swap(buffer);
  }
}

struct Candidate {
  uint32_t code = 0;
  size_t reads = 0;
};

// Every k-mer in at least `needed` of the first `read_count` reads (each
// read counting a k-mer once) and in at least kNearBestShare of the reads
// of the most frequent one, skipping low-complexity ones; most frequent
// first, then by code, so the order depends on the reads alone. At most
// kMaxCandidates.
std::vector<Candidate> frequent_kmers(const std::vector<std::string>& reads, size_t read_count,
                                      size_t needed) {
  std::vector<uint32_t> codes;
  ReadKmerSet seen;
  for (size_t r = 0; r < read_count; ++r) {
    const std::string& read = reads[r];
    if (read.size() < kDetectionKmer) continue;
    seen.start(read.size() - kDetectionKmer + 1);
    for_each_kmer(read, [&](uint32_t code, size_t) {
      if (seen.insert(code)) codes.push_back(code);
    });
  }
  sort_codes(codes);
  // Complexity is judged only for codes frequent enough: far fewer than
  // there are k-mers.
  std::vector<Candidate> frequent;
  for (size_t i = 0; i < codes.size();) {
    size_t j = i + 1;
    while (j < codes.size() && codes[j] == codes[i]) ++j;
    if (j - i >= needed && !is_low_complexity(codes[i])) frequent.push_back({codes[i], j - i});
    i = j;
  }
  std::stable_sort(frequent.begin(), frequent.end(),
                   [](const Candidate& a, const Candidate& b) { return a.reads > b.reads; });
  if (frequent.empty()) return frequent;
  const double floor = kNearBestShare * static_cast<double>(frequent.front().reads);
  size_t kept = 0;
  while (kept < frequent.size() && kept < kMaxCandidates &&
         static_cast<double>(frequent[kept].reads) >= floor)
    ++kept;
  frequent.resize(kept);
  return frequent;
}

// Up to `n` bases before each hit, nearest first.
std::vector<std::string> left_flanks(const std::vector<std::string>& reads,
                                     const std::vector<KmerHit>& hits, size_t n) {
  std::vector<std::string> flanks;
  flanks.reserve(hits.size());
  for (const KmerHit& hit : hits) {
    const size_t length = std::min(n, hit.position);
    const char* before = reads[hit.read].data() + hit.position;
    flanks.emplace_back(std::make_reverse_iterator(before),
                        std::make_reverse_iterator(before - length));
  }
  return flanks;
}

// Of the first `read_count` reads, those that begin inside `adapter`: their
// first k-mer is one of its k-mers other than its first.
size_t reads_starting_inside(const std::vector<std::string>& reads, size_t read_count,
                             const std::string& adapter) {
  std::vector<uint32_t> inner;
  for_each_kmer(std::string_view(adapter).substr(1),
                [&](uint32_t code, size_t) { inner.push_back(code); });
  std::sort(inner.begin(), inner.end());
  size_t inside = 0;
  for (size_t r = 0; r < read_count; ++r) {
    const std::string_view start = std::string_view(reads[r]).substr(0, kDetectionKmer);
    bool whole = start.size() == kDetectionKmer;
    uint32_t code = 0;
    for (size_t j = 0; whole && j < start.size(); ++j) {
      const uint8_t base = code_of(start[j]);
      whole = base != kNotABase;
      code = (code << 2) | base;
    }
    if (whole && std::binary_search(inner.begin(), inner.end(), code)) ++inside;
  }
  return inside;
}

// A k-mer with this many bases of one kind is mostly a run: the last bases
// of varying inserts before a poly-A or poly-G tail make k-mers like
// TCAGGGGGGGGG, and with three varying bases each of them is still in more
// than 1 % of the reads when most reads run into the tail; with four, none
// is.
constexpr size_t kMaxSameBase = 8;

// Whether code's k-mer equals itself shifted by `period` bases.
bool has_period(uint32_t code, size_t period) {
  const uint32_t overlap_mask = (1u << (2 * (kDetectionKmer - period))) - 1;
  return (code >> (2 * period)) == (code & overlap_mask);
}

}  // namespace

bool is_low_complexity(uint32_t kmer_code) {
  std::array<size_t, 4> counts{};
  for (size_t j = 0; j < kDetectionKmer; ++j) ++counts[(kmer_code >> (2 * j)) & 3];
  const size_t distinct = static_cast<size_t>(
      std::count_if(counts.begin(), counts.end(), [](size_t count) { return count > 0; }));
  if (distinct < 3 || *std::max_element(counts.begin(), counts.end()) >= kMaxSameBase) return true;
  return has_period(kmer_code, 3) || has_period(kmer_code, 4);
}

std::string adapter_around(const std::vector<std::string>& reads, size_t read_count,
                           const std::vector<KmerHit>& hits, size_t max_length,
                           bool reads_may_start_inside) {
  // The left context must break through disagreement within
  // kMaxStableLeft bases: stable bases beyond that belong to a sequence
  // that is the same on both sides, and too few reads with bases there
  // (the k-mer at the reads' start) show nothing either way.
  const std::vector<std::string> flanks = left_flanks(reads, hits, kMaxStableLeft + 1);
  const Consensus left =
      consensus_of(std::vector<std::string_view>(flanks.begin(), flanks.end()), kMaxStableLeft + 1);
  if (left.end != ConsensusEnd::disagreement) return "";
  const size_t stable = left.bases.size();
  std::string adapter = consensus_of(tails_from_hits(reads, hits, stable), max_length).bases;
  if (adapter.size() < std::min(max_length, stable + kDetectionKmer + kMinStableRight)) return "";
  if (reads_may_start_inside) return adapter;
  const double inside = static_cast<double>(reads_starting_inside(reads, read_count, adapter));
  if (inside > kMaxStartingInside * static_cast<double>(hits.size())) return "";
  return adapter;
}

std::string de_novo_adapter(const std::vector<std::string>& reads, size_t max_length) {
  const size_t counted = std::min(reads.size(), kDeNovoReads);
  const size_t needed = reads_needed(kDeNovoMinReads, kDeNovoMinShare, counted);
  const std::vector<Candidate> candidates = frequent_kmers(reads, counted, needed);
  std::vector<uint32_t> codes;
  for (const Candidate& candidate : candidates) codes.push_back(candidate.code);
  const std::vector<std::vector<KmerHit>> hits = first_kmer_hits(reads, counted, codes);
  for (const std::vector<KmerHit>& candidate_hits : hits) {
    std::string adapter = adapter_around(reads, counted, candidate_hits, max_length, false);
    if (!adapter.empty()) return adapter;
  }
  return "";
}

}  // namespace tolp_internal
