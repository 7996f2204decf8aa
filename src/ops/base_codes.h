// Two-bit codes of the bases, shared by everything that reads k-mers as
// integers: A, C, G, T in either case are 0 to 3, any other byte is
// kNotABase and breaks a k-mer.
#ifndef TOLP_OPS_BASE_CODES_H
#define TOLP_OPS_BASE_CODES_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace tolp_internal {

constexpr uint8_t kNotABase = 4;

constexpr uint8_t base_code(char base) {
  switch (base) {
    case 'A': case 'a': return 0;
    case 'C': case 'c': return 1;
    case 'G': case 'g': return 2;
    case 'T': case 't': return 3;
    default: return kNotABase;
  }
}

struct BaseCodeTable {
  uint8_t of[256];
};

constexpr BaseCodeTable base_code_table() {
  BaseCodeTable codes{};
  for (int byte = 0; byte < 256; ++byte) codes.of[byte] = base_code(static_cast<char>(byte));
  return codes;
}

// A table look-up instead of the switch, for per-base loops.
inline constexpr BaseCodeTable kBaseCodeTable = base_code_table();

inline uint8_t code_of(char base) { return kBaseCodeTable.of[static_cast<unsigned char>(base)]; }

// The first `k` bases of `kmer` (at most 16, all A, C, G or T) as one
// integer, first base in the highest bits.
constexpr uint32_t kmer_code(const char* kmer, size_t k) {
  uint32_t code = 0;
  for (size_t j = 0; j < k; ++j) code = (code << 2) | base_code(kmer[j]);
  return code;
}

// Calls visit(code, start) for every k-mer of `bases` made only of A, C, G
// and T (either case), from the left, as a rolling code (first base in the
// highest bits). A visitor that returns bool stops the scan by returning
// false.
template <size_t K, typename Visit>
void for_each_kmer(std::string_view bases, Visit&& visit) {
  static_assert(K >= 1 && K <= 16, "a k-mer code holds up to 16 bases");
  constexpr uint32_t mask = static_cast<uint32_t>((uint64_t{1} << (2 * K)) - 1);
  uint32_t code = 0;
  size_t whole_from = K - 1;  // first end position of a whole k-mer
  for (size_t j = 0; j < bases.size(); ++j) {
    const uint8_t base = code_of(bases[j]);
    if (base == kNotABase) {
      whole_from = j + K;
      code = 0;
      continue;
    }
    code = ((code << 2) | base) & mask;
    if (j < whole_from) continue;
    if constexpr (std::is_same_v<decltype(visit(code, j + 1 - K)), bool>) {
      if (!visit(code, j + 1 - K)) return;
    } else {
      visit(code, j + 1 - K);
    }
  }
}

}  // namespace tolp_internal

#endif
