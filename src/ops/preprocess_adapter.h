// The 3' adapter search of preprocessing: the leftmost place in a read
// where the adapter starts, either whole or cut off by the read's end.
//
// Only substitutions are counted, never insertions or deletions: a plain
// comparison per start (16 starts at once where SSE2 is there) costs little
// for a read that holds no adapter, and Illumina adapters rarely carry
// indels, so the few reads they would rescue do not pay for an alignment
// per start.
#ifndef TOLP_OPS_PREPROCESS_ADAPTER_H
#define TOLP_OPS_PREPROCESS_ADAPTER_H

#include <cstddef>
#include <string>
#include <vector>

namespace tolp_internal {

class AdapterSearch {
 public:
  // `adapter` holds A, C, G, T or N in any case (checked by the caller);
  // an N in it matches any of A, C, G, T.
  AdapterSearch(const std::string& adapter, double error_rate, int min_overlap);

  // The first start p of seq[0, length) at which the adapter's first L =
  // min(adapter length, length - p) bases match seq[p, p + L) with L >=
  // min_overlap and at most floor(error_rate * L) mismatches; `length`
  // when there is none. Bases compare in any case; an N in the read is a
  // mismatch.
  size_t find(const char* seq, size_t length) const;

 private:
  std::string adapter_;       // upper case, N as a wildcard mark
  std::vector<int> allowed_;  // allowed_[L]: mismatches allowed over L bases
  size_t min_overlap_;
};

}  // namespace tolp_internal

#endif
