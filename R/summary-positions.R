# Rows of the per-position tables (per_base_quality, per_base_content, the
# quantiles and the adapter content) hold one position each while the
# longest read of an end has at most 1,000 bases. Beyond, positions are
# grouped as FastQC groups them, and each row also has `position_end`, the
# last position of its group; these helpers read both kinds of table.

# Last position of each row.
row_position_ends <- function(table) {
  if (is.null(table$position_end)) table$position else table$position_end
}

# Where a row is drawn: at its position, or in the middle of its group.
row_position_middles <- function(table) {
  if (is.null(table$position_end)) table$position else (table$position + table$position_end) / 2
}
