/*
 * Turns the names of a boundary and a metric into a matcher function. The boundary gives a column,
 * the metric picks one of two tables, and bad arguments throw before any matcher is returned.
 */
#include "match/align.h"

#include <stdexcept>

#include "core/errors.h"
#include "match/matchers.h"

namespace tolp_internal {

tolp::Matcher align_matcher(size_t query_length, size_t target_length,
                            const std::string& boundary, const std::string& distance_metric) {
  if (query_length != target_length)
    throw ArgumentError("`query` and `target` must have the same length");
  int column;
  if (boundary == "starts")
    column = 0;
  else if (boundary == "contains")
    column = 1;
  else if (boundary == "global")
    column = 2;
  else
    throw ArgumentError("`boundary` must be either 'contains', 'starts' or 'global'");
  // Both tables must keep the column order set above: "contains" is column 1, so with "hm" it
  // gives tolp_hm_contains.
  static const tolp::Matcher levenshtein[] = {tolp_lv_starts, tolp_lv_contains, tolp_lv_global};
  static const tolp::Matcher hamming[] = {tolp_hm_starts, tolp_hm_contains, tolp_hm_global};
  if (distance_metric == "lv" || distance_metric == "levenshtein") return levenshtein[column];
  if (distance_metric == "hm" || distance_metric == "hamming") return hamming[column];
  throw ArgumentError("`distance_metric` must be either 'lv' or 'hm'");
}

// Further bytes are ignored: "NX" gives 'N'.
char wildcard_byte(const std::string& wildcard) { return wildcard.empty() ? 0 : wildcard[0]; }

}  // namespace tolp_internal
