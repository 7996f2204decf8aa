// The 12-mers of reads as integers, for adapter detection: a rolling
// two-bit code per base, and the first place each of a few k-mers occurs.
#ifndef TOLP_OPS_KMER_SCAN_H
#define TOLP_OPS_KMER_SCAN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ops/base_codes.h"

namespace tolp_internal {

// Twelve bases: a given 12-mer starts at a place of random sequence with
// odds of 1 in 16.8 million, so by chance it turns up in about one of
// 100,000 reads of 150 bases, while twelve bases of read-through already
// show an adapter.
constexpr size_t kDetectionKmer = 12;

// Calls visit(code, start) for every 12-mer of `read` made only of A, C, G
// and T (either case), from the left.
template <typename Visit>
void for_each_kmer(std::string_view read, Visit&& visit) {
  for_each_kmer<kDetectionKmer>(read, std::forward<Visit>(visit));
}

// Reads a k-mer must be in, out of `reads`: at least `least` and `share`
// of them.
size_t reads_needed(size_t least, double share, size_t reads);

struct KmerHit {
  size_t read;      // index in the reads
  size_t position;  // where the k-mer starts in it
};

// For each of `codes`, the reads among the first `read_count` of `reads`
// that hold it, each with the first place it starts, in read order.
std::vector<std::vector<KmerHit>> first_kmer_hits(const std::vector<std::string>& reads,
                                                  size_t read_count,
                                                  const std::vector<uint32_t>& codes);

// The tails of the hit reads from `back` bases before each hit (hits that
// start closer than that to the read's start are left out).
std::vector<std::string_view> tails_from_hits(const std::vector<std::string>& reads,
                                              const std::vector<KmerHit>& hits, size_t back = 0);

}  // namespace tolp_internal

#endif
