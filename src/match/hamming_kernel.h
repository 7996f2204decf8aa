// Hamming distance of two equally long byte ranges, stopping as soon as the
// count passes the caller's limit. The inner loop of demultiplexing, barcode
// counting and adapter trimming.
#ifndef TOLP_MATCH_HAMMING_KERNEL_H
#define TOLP_MATCH_HAMMING_KERNEL_H

#include <cstdint>

// Mismatches among the first `len` bytes of `a` and `b` when there are at
// most `max_distance` of them, else 2147483647 (so also for any negative
// limit). A byte equal to `wildcard` matches anything; wildcard 0 means
// none, and NUL bytes then compare like any other byte. Symmetric in a, b.
// Uses 16-byte SSE2 blocks where the compiler targets SSE2.
int tolp_global_hamming_distance(const char* a, const char* b, uint64_t len, int max_distance,
                                 char wildcard);

namespace tolp_internal {

// The two implementations behind tolp_global_hamming_distance, kept apart
// so that tests can hold them against each other. Both check the limit
// after every 16-byte block and after every mismatch in the tail.
int hamming_distance_scalar(const char* a, const char* b, uint64_t len, int max_distance,
                            char wildcard);
#ifdef __SSE2__
int hamming_distance_sse2(const char* a, const char* b, uint64_t len, int max_distance,
                          char wildcard);
#endif

}  // namespace tolp_internal

#endif
