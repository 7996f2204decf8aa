#include "core/sequence.h"

#include <array>
#include <cstring>

namespace tolp {

namespace {

constexpr std::array<char, 256> complement_table() {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<char>(c);
  table['A'] = 'T';
  table['C'] = 'G';
  table['G'] = 'C';
  table['T'] = 'A';
  table['a'] = 't';
  table['c'] = 'g';
  table['g'] = 'c';
  table['t'] = 'a';
  return table;
}

constexpr std::array<char, 256> kComplement = complement_table();

}  // namespace

char complement(char base) { return kComplement[static_cast<unsigned char>(base)]; }

std::string reverse_complement(const std::string& seq) {
  // The table, not complement(): that call cannot be inlined in a shared
  // library, and a call per base cost more than the copy itself.
  const size_t n = seq.size();
  std::string out(n, '\0');
  for (size_t i = 0; i < n; ++i) out[i] = kComplement[static_cast<unsigned char>(seq[n - 1 - i])];
  return out;
}

bool ends_with(const std::string& s, const std::string& suffix) {
  if (suffix.empty()) return true;
  if (s.size() < suffix.size()) return false;
  return std::memcmp(s.data() + s.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

}  // namespace tolp
