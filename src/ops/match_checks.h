// Argument checks shared by the operations that match barcodes or adapters.
#ifndef TOLP_OPS_MATCH_CHECKS_H
#define TOLP_OPS_MATCH_CHECKS_H

#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"

namespace tolp_internal {

// An empty barcode or adapter would match every read and, for trimming,
// cut a base that is not there; both are refused up front.
inline void check_sequences(const std::vector<std::string>& sequences, const char* empty_list,
                            const char* empty_string) {
  if (sequences.empty()) throw ArgumentError(empty_list);
  for (const std::string& s : sequences)
    if (s.empty()) throw ArgumentError(empty_string);
}

inline void check_barcodes(const std::vector<std::string>& barcodes) {
  check_sequences(barcodes, "barcodes must be a character vector of length > 0",
                  "barcodes must not be empty strings");
}

inline void check_adapters(const std::vector<std::string>& adapters) {
  check_sequences(adapters, "adapters must be a character vector of length > 0",
                  "adapters must not be empty strings");
}

inline void check_max_distance(int max_distance) {
  if (max_distance < 0) throw ArgumentError("max_distance must be non-negative");
}

}  // namespace tolp_internal

#endif
