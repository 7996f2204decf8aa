# Pass / warn / fail flags of the report's modules. Each module reduces one
# read end's tables to a single value and compares it with two limits; the
# limits follow FastQC's defaults where FastQC has a like module.

qc_module_limits <- data.frame(
  module = c("Quality per position", "Mean quality of reads", "Base content", "GC content",
             "N content", "Read lengths", "Sequence duplication", "Over-represented sequences",
             "Adapter content"),
  measure = c("lowest median quality at a position (mean where no quantiles were taken)",
              "most common mean quality of a read",
              "largest A-T or G-C difference at a position (percentage points)",
              "GC share of all bases (%)",
              "largest share of N at a position (%)",
              "number of different read lengths",
              "share of reads that deduplication would remove (%)",
              "largest share of the reads held by one sequence (%)",
              "largest share of reads with one adapter by a position (%)"),
  warn = c("below 28", "below 27", "above 10", "outside 30-70", "above 5", "more than one",
           "above 20", "above 0.1", "above 5"),
  fail = c("below 20", "below 20", "above 20", "outside 20-80", "above 20", "-",
           "above 50", "above 1", "above 10"),
  digits = c(1, 1, 1, 1, 1, 0, 1, 2, 1),
  stringsAsFactors = FALSE)

# "pass", "warn" or "fail" for a value that is bad when low (or high).
grade <- function(value, warn, fail, low_is_bad = TRUE) {
  if (is.na(value)) return("no data")
  bad <- function(limit) if (low_is_bad) value < limit else value > limit
  if (bad(fail)) "fail" else if (bad(warn)) "warn" else "pass"
}

lowest_median_quality <- function(x, end) {
  quantiles <- x[[paste0("per_base_quality_quantiles_", end)]]
  if (!is.null(quantiles)) return(if (nrow(quantiles) > 0L) min(quantiles$q50) else NA_real_)
  means <- x[[paste0("per_base_quality_", end)]]$mean_q
  if (length(means) == 0L || all(is.na(means))) NA_real_ else min(means, na.rm = TRUE)
}

most_common_mean_quality <- function(x, end) {
  table <- x[[paste0("avg_read_quality_", end)]]
  if (nrow(table) == 0L) NA_real_ else table$avg_quality[which.max(table$count)]
}

largest_base_imbalance <- function(x, end) {
  content <- x[[paste0("per_base_content_", end)]]
  if (nrow(content) == 0L) return(NA_real_)
  positions <- sort(unique(content$position))
  share <- function(base) {
    values <- numeric(length(positions))
    rows <- content[content$base == base, ]
    values[match(rows$position, positions)] <- rows$fraction
    values
  }
  100 * max(abs(share("A") - share("T")), abs(share("G") - share("C")))
}

largest_n_share <- function(x, end) {
  table <- n_content_table(x)
  table <- table[table$end == end, ]
  if (is.null(table) || nrow(table) == 0L) NA_real_ else 100 * max(table$n_fraction)
}

# The sequence modules have no value without the tables of
# tolp_summary(detail = TRUE) or without reads.
duplicated_share <- function(x, end) {
  totals <- x[[paste0("duplication_totals_", end)]]
  if (is.null(totals)) NA_real_ else 100 - totals$remaining_percent
}

largest_overrepresented_share <- function(x, end) {
  rows <- x[[paste0("overrepresented_sequences_", end)]]
  if (is.null(rows) || x[[paste0("basic_stats_", end)]]$total_sequences == 0) return(NA_real_)
  max(0, rows$percent)
}

largest_adapter_share <- function(x, end) {
  content <- x[[paste0("adapter_content_", end)]]
  if (is.null(content) || nrow(content) == 0L) NA_real_ else 100 * max(content$fraction)
}

# One row per module for one end of a summary: module, value, status.
end_modules <- function(x, end) {
  stats <- x[[paste0("basic_stats_", end)]]
  lengths <- x[[paste0("length_distribution_", end)]]
  gc <- stats$gc_percent
  gc_status <- if (is.na(gc)) "no data" else if (gc < 20 || gc > 80) "fail"
               else if (gc < 30 || gc > 70) "warn" else "pass"
  values <- c(lowest_median_quality(x, end), most_common_mean_quality(x, end),
              largest_base_imbalance(x, end), gc, largest_n_share(x, end),
              if (nrow(lengths) == 0L) NA_real_ else nrow(lengths),
              duplicated_share(x, end), largest_overrepresented_share(x, end),
              largest_adapter_share(x, end))
  status <- c(grade(values[1], 28, 20), grade(values[2], 27, 20),
              grade(values[3], 10, 20, low_is_bad = FALSE), gc_status,
              grade(values[5], 5, 20, low_is_bad = FALSE),
              grade(values[6], 1, Inf, low_is_bad = FALSE),
              grade(values[7], 20, 50, low_is_bad = FALSE),
              grade(values[8], 0.1, 1, low_is_bad = FALSE),
              grade(values[9], 5, 10, low_is_bad = FALSE))
  data.frame(end = end, module = qc_module_limits$module, value = values, status = status,
             stringsAsFactors = FALSE)
}

# Flags of every module and end of a summary.
qc_modules <- function(x) {
  rows <- do.call(rbind, lapply(summary_ends(x), function(end) end_modules(x, end)))
  rownames(rows) <- NULL
  rows
}

# The worse of several statuses ("no data" counts as nothing).
worst_status <- function(status) {
  order <- c("fail", "warn", "pass", "no data")
  order[min(match(status, order))]
}
