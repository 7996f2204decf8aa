# MultiQC custom content of a tolp_summary() (see tolp_multiqc()): General
# Statistics per read end and one line graph per figure. cli/multiqc.cpp
# writes the same sections from the program's summary, byte for byte, so
# the two keep the same sections, keys, order and arithmetic.

# A function, not a list: this file may load before R/multiqc.R.
summary_general_stats_columns <- function() list(
  reads = multiqc_column("Reads", "Reads of the read end (tolp summary)", format = "{:,.0f}",
                         max = NULL, scale = "Blues"),
  percent_duplicates = multiqc_column(
    "% Dups",
    "Share of the reads that are duplicates: 100 % minus the share left after deduplication, estimated as FastQC does (tolp summary with detail)",
    suffix = "%", scale = "RdYlGn-rev"),
  percent_gc = multiqc_column("% GC", "Share of G and C among the bases (tolp summary)",
                              suffix = "%", scale = "PuOr"),
  percent_adapter = multiqc_column(
    "% Adapter",
    "Largest share of the reads holding one adapter, at the last position (tolp summary with detail)",
    suffix = "%", scale = "OrRd"))

# The sections of sample `sample`, named by section id; the figures whose
# tables the summary lacks (those of detail = TRUE) are left out.
summary_sections <- function(x, sample) {
  ends <- summary_ends(x)
  series <- stats::setNames(if (length(ends) > 1L) paste0(sample, "_", ends) else sample, ends)
  has <- function(table) paste0(table, "_", ends[[1]]) %in% names(x)
  per_end <- function(table, points) {
    stats::setNames(lapply(ends, function(end) points(x[[paste0(table, "_", end)]])), series)
  }
  sections <- list(
    tolp_summary_general_stats = summary_general_stats(x, series),
    tolp_per_base_quality = summary_linegraph(
      "tolp_per_base_quality", "Mean quality per position",
      "Mean quality score at each position of the reads.",
      list(xlab = "Position in read (bp)", ylab = "Mean quality (Phred)", ymin = 0),
      per_end("per_base_quality", function(t) xy(t$position, t$mean_q))),
    tolp_per_base_n_content = summary_linegraph(
      "tolp_per_base_n_content", "N content per position",
      "Share of N among the bases at each position of the reads.",
      list(xlab = "Position in read (bp)", ylab = "% N", ymin = 0),
      per_end("per_base_content", function(t) {
        n <- t[t$base == "N", , drop = FALSE]
        xy(n$position, 100 * n$fraction)
      })))
  if (has("per_sequence_quality")) {
    sections$tolp_per_sequence_quality <- summary_linegraph(
      "tolp_per_sequence_quality", "Reads by mean quality",
      "Share of the reads by their mean quality score, rounded down.",
      list(xlab = "Mean quality of the read (Phred)", ylab = "% of reads", ymin = 0),
      per_end("per_sequence_quality", function(t) xy(t$quality, shares(t$count))))
  }
  if (has("per_sequence_gc")) {
    sections$tolp_per_sequence_gc <- summary_linegraph(
      "tolp_per_sequence_gc", "Reads by GC content",
      "Share of the reads by their GC content, counted as FastQC counts it.",
      list(xlab = "GC of the read (%)", ylab = "% of reads", ymin = 0),
      per_end("per_sequence_gc", function(t) xy(t$gc_percent, shares(t$count))))
  }
  if (has("duplication_levels")) {
    sections$tolp_duplication_levels <- summary_linegraph(
      "tolp_duplication_levels", "Duplication levels",
      "Share of the reads by the number of copies of their sequence, estimated as FastQC does.",
      list(xlab = "Copies of the sequence", ylab = "% of reads", ymin = 0, ymax = 100,
           categories = TRUE),
      per_end("duplication_levels", function(t) xy(t$level, t$reads_percent)))
  }
  if (has("adapter_content")) {
    data <- unlist(lapply(ends, function(end) {
      table <- x[[paste0("adapter_content_", end)]]
      adapters <- unique(table$adapter)
      lines <- lapply(adapters, function(adapter) {
        rows <- table[table$adapter == adapter, , drop = FALSE]
        xy(rows$position, 100 * rows$fraction)
      })
      stats::setNames(lines, paste0(series[[end]], " - ", adapters))
    }), recursive = FALSE)
    sections$tolp_adapter_content <- summary_linegraph(
      "tolp_adapter_content", "Adapter content",
      "Share of the reads in which an adapter starts at or before each position.",
      list(xlab = "Position in read (bp)", ylab = "% of reads", ymin = 0, ymax = 100),
      if (is.null(data)) structure(list(), names = character()) else data)
  }
  sections
}

summary_general_stats <- function(x, series) {
  rows <- lapply(names(series), function(end) {
    stats <- x[[paste0("basic_stats_", end)]]
    totals <- x[[paste0("duplication_totals_", end)]]
    adapter <- x[[paste0("adapter_content_", end)]]
    multiqc_row(
      reads = stats$total_sequences,
      percent_duplicates = if (NROW(totals) > 0L) 100 - totals$remaining_percent,
      percent_gc = stats$gc_percent,
      percent_adapter = if (NROW(adapter) > 0L) 100 * max(adapter$fraction))
  })
  general_stats_section("tolp_summary_general_stats", "tolp summary",
                        summary_general_stats_columns(), stats::setNames(rows, series))
}

summary_linegraph <- function(id, section_name, description, axes, data) {
  list(id = id, parent_id = "tolp_summary", parent_name = "tolp summary",
       parent_description = "Quality-control figures of tolp summary, one line per read end.",
       section_name = section_name, description = description, plot_type = "linegraph",
       pconfig = c(list(id = paste0(id, "_plot"), title = paste0("tolp summary: ", section_name)),
                   axes),
       data = data)
}

# The points of one line as an object {x: y}; numbers as keys are written
# as JSON writes them.
xy <- function(x, y) {
  keys <- if (is.numeric(x)) json_scalars(as.double(x)) else as.character(x)
  structure(as.list(y), names = keys)
}

# Counts as percentages of their total. The total is summed as sum() sums
# (in long double, in order), which the program does too.
shares <- function(counts) 100 * counts / sum(counts)
