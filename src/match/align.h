// Pairwise alignment of query and target strings: argument checks and the
// choice of matcher. The R layer converts the vectors and builds the table.
#ifndef TOLP_MATCH_ALIGN_H
#define TOLP_MATCH_ALIGN_H

#include <cstddef>
#include <string>

#include "tolp/matchers.h"

namespace tolp_internal {

// Checks the lengths, then the boundary ("contains", "starts", "global"),
// then the metric ("lv", "levenshtein", "hm", "hamming"), and returns the
// matcher they name.
tolp::Matcher align_matcher(size_t query_length, size_t target_length,
                            const std::string& boundary, const std::string& distance_metric);

// The wildcard byte: the first byte of `wildcard`, or 0 (none) when empty.
char wildcard_byte(const std::string& wildcard);

}  // namespace tolp_internal

#endif
