// Small sequence and string helpers used across the engine.
#ifndef TOLP_CORE_SEQUENCE_H
#define TOLP_CORE_SEQUENCE_H

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tolp {

// Complement of A, C, G, T in either case; any other byte is itself.
char complement(char base);

// Reverse complement of A, C, G, T in either case; any other byte keeps
// its value and only moves.
std::string reverse_complement(const std::string& seq);

// Case-sensitive suffix test behind every path decision.
bool ends_with(const std::string& s, const std::string& suffix);

// Pairs key i with value i for the shorter of the two lengths.
template <typename K, typename V>
std::vector<std::pair<K, V>> zip(std::vector<K> keys, std::vector<V> values) {
  const size_t n = std::min(keys.size(), values.size());
  std::vector<std::pair<K, V>> pairs;
  pairs.reserve(n);
  for (size_t i = 0; i < n; ++i) pairs.emplace_back(std::move(keys[i]), std::move(values[i]));
  return pairs;
}

}  // namespace tolp

#endif
