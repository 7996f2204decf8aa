// Seeded pseudo-random numbers and bases for fixtures: a linear
// congruential generator, so every machine builds the same reads.
#ifndef TOLP_TEST_RANDOM_BASES_H
#define TOLP_TEST_RANDOM_BASES_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolp_test {

inline uint32_t next_random(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

inline std::string random_bases(size_t n, uint32_t& state) {
  std::string bases(n, 'A');
  for (char& b : bases) b = "ACGT"[next_random(state) % 4];
  return bases;
}

}  // namespace tolp_test

#endif
