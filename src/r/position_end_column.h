// The per-position data frames gain a `position_end` column, after their
// others, only when some row covers a group of positions (reads longer than
// kExactPositions, ops/position_groups.h); tables of shorter reads keep
// their columns as they were.
#ifndef TOLP_R_POSITION_END_COLUMN_H
#define TOLP_R_POSITION_END_COLUMN_H

#include <Rcpp.h>

#include <vector>

#include "ops/position_groups.h"

namespace tolp_internal {

template <class Row>
Rcpp::DataFrame with_position_end(Rcpp::DataFrame frame, const std::vector<Row>& rows) {
  if (!spans_positions(rows)) return frame;
  Rcpp::IntegerVector position_end(static_cast<R_xlen_t>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
    position_end[static_cast<R_xlen_t>(i)] = rows[i].position_end;
  frame.push_back(position_end, "position_end");
  return frame;
}

}  // namespace tolp_internal

#endif
