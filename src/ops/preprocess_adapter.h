// The 3' adapter search of preprocessing: where in a read the adapter
// starts, either whole or cut off by the read's end.
//
// Two rules, chosen by `indels`:
//  - substitutions only: the leftmost start p at which the adapter's
//    first L = min(adapter length, length - p) bases match seq[p, p + L)
//    with L >= min_overlap and at most floor(error_rate * L) mismatches. A
//    plain comparison per start, 16 starts at once where SSE2 is there.
//  - with insertions and deletions: an edit-distance alignment, each
//    insertion, deletion or substitution one error. The whole adapter may
//    align anywhere in the read with at most floor(error_rate * adapter
//    length) errors (the leftmost such place wins, its best-aligned start
//    being taken), or, when there is none, a prefix of L >= min_overlap
//    adapter bases may align to the read's last bases with at most
//    floor(error_rate * L) errors (the prefix with the best score, matches
//    minus twice the errors, wins). Of the starts an alignment allows at
//    its cost, the one without an indel is taken (a miscalled base is far
//    likelier than an indel), else the rightmost, so no base is cut that
//    the alignment does not need. Bit-parallel (Myers' algorithm, as refined
//    by Hyyrö), one 64-bit word per read base: adapters longer than
//    kMaxAlignedAdapter are aligned by their first kMaxAlignedAdapter bases.
//
// Hand-written rather than taken from edlib: edlib aligns the whole query
// and reports one best distance, while a 3' adapter needs in one pass both
// whole occurrences and every adapter prefix that runs off the read's end,
// each with an error limit of its own length; and edlib allocates per call,
// which costs more than the alignment for reads of 150 bases.
#ifndef TOLP_OPS_PREPROCESS_ADAPTER_H
#define TOLP_OPS_PREPROCESS_ADAPTER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolp_internal {

// The longest adapter prefix the alignment takes: one machine word.
constexpr size_t kMaxAlignedAdapter = 64;

// Partial matches of at most this many adapter bases at the very end of a
// read: cut as the common trimmers do, but counted apart, since by chance
// one read in 64 ends in any given 3 bases.
constexpr size_t kShortEndMatch = 3;

struct AdapterMatch {
  size_t start = 0;          // where the adapter begins; the read's length when not found
  size_t adapter_bases = 0;  // adapter bases aligned; 0 when not found
  int errors = 0;            // of the alignment (substitutions, and indels when allowed)
  bool partial = false;      // the read ends inside the adapter
  bool indel = false;        // the alignment needs an insertion or a deletion

  bool found() const { return adapter_bases > 0; }
};

class AdapterSearch {
 public:
  // `adapter` holds A, C, G, T or N in any case (checked by the caller);
  // an N in it matches any of A, C, G, T.
  AdapterSearch(const std::string& adapter, double error_rate, int min_overlap, bool indels);

  // The adapter in seq[0, length) by the rule chosen at construction.
  // Bases compare in any case; an N in the read is a mismatch.
  AdapterMatch find(const char* seq, size_t length) const;

  const std::string& adapter() const { return given_; }

 private:
  AdapterMatch find_substitutions(const char* seq, size_t length) const;
  AdapterMatch find_aligned(const char* seq, size_t length) const;
  // The start s at which adapter[0, bases) aligns to seq[s, end) with
  // `errors` errors: end - bases when that allows it, else the rightmost.
  size_t aligned_start(const char* seq, size_t end, size_t bases, int errors) const;

  std::string given_;         // as given, upper case
  std::string adapter_;       // upper case, N as a wildcard mark
  std::vector<int> allowed_;  // allowed_[L]: errors allowed over L adapter bases
  size_t min_overlap_;
  bool indels_;
  size_t aligned_;  // adapter bases the alignment takes
  // Per read byte: bit i set where adapter base i matches it, and the same
  // for the aligned prefix read backwards (bit i: base aligned_ - 1 - i).
  std::array<uint64_t, 256> equal_{};
  std::array<uint64_t, 256> equal_reversed_{};
  // Seeds: a whole-adapter alignment with k errors leaves at least one of
  // k + 1 disjoint pieces of the adapter intact, so a read in which no
  // piece occurs exactly holds the adapter only at its end, and only its
  // last bases need aligning. seed_length_ 0: no seeds (pieces too short
  // to be selective, or holding N).
  size_t seed_length_ = 0;
  size_t seed_reach_ = 0;          // from a seed's place back to the furthest start it allows
  std::vector<uint64_t> seeds_;    // bit set of the pieces' 2-bit codes
  size_t seed_first_column(const char* seq, size_t length) const;
};

}  // namespace tolp_internal

#endif
