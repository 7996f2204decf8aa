#' Quality-control summary of reads
#'
#' Reads one FASTQ file, or the two files of a read pair in lock-step, and
#' tabulates for each read end: basic counts, mean quality per position,
#' base composition per position, read lengths and per-read mean quality.
#' For pairs it also estimates insert sizes from the overlap of R1's end
#' with the start of R2's reverse complement (here an `N` facing an `N`
#' counts as a match). Reads without bases, or whose quality string is not
#' as long as the sequence, are left out of their end's tables. Tables are
#' sorted (by position and base, length, quality or insert size), so the
#' result does not depend on the thread count.
#'
#' **Long reads.** While the longest read of an end has at most 1,000
#' bases, the per-position tables have one row per position. Beyond, their
#' positions are grouped as FastQC groups them (positions 1 to 9 alone,
#' then groups of 2, 5, 10, 20, 50, 100, ... positions, chosen by the
#' longest read, as for FastQC's `#Base` column), the figures of a row are
#' over all the bases of its group, and the tables get one more column,
#' `position_end`, the last position of each row (`position` is the
#' first). So the memory of a summary does not grow with the length of the
#' reads: a few MB per thread and read end at most.
#'
#' @param input One path, or two paths (R1, R2); one holding both mates with
#'   `interleaved = TRUE`.
#' @param phred33 `TRUE`: the qualities as tolp reads them, Phred+33 (a
#'   Phred+64 input is converted when `tolp_options(quality_encoding = )`
#'   finds or says it is one); `FALSE`: the quality bytes are read as they
#'   are and taken as Phred+64 (scores below 0 count as 0).
#' @param min_overlap Shortest mate overlap used for an insert size.
#' @param max_mismatch_rate Largest share of mismatching overlap positions.
#' @param max_reads `NULL` for all reads, or the number of leading reads
#'   (pairs) to summarise.
#' @inheritParams tolp_shared_params
#' @param detail `TRUE` to add, per end, the quality quantiles and N share
#'   per position, the duplication levels, the over-represented sequences,
#'   the adapter content, the reads by mean quality, the GC content and
#'   the quality per tile of [tolp_summary_detail()] with
#'   `sequences = TRUE` (counted in the same pass over the input), which
#'   [autoplot()][autoplot.tolp_summary] and [tolp_report()] draw.
#' @return A list of class `"tolp_summary"` holding data frames named
#'   `basic_stats_R1` (`total_sequences`, `total_bases`, `seq_len_min`,
#'   `seq_len_mean`, `seq_len_max`, `gc_percent`), `per_base_quality_R1`
#'   (`position`, `mean_q`, `n`), `per_base_content_R1` (`position`, `base`,
#'   `count`, `fraction`), `length_distribution_R1` (`length`, `count`) and
#'   `avg_read_quality_R1` (`avg_quality`, `count`); the same five for R2
#'   when two inputs are given; and `insert_size` (`insert_size`, `count`)
#'   when some pair overlapped; for reads over 1,000 bases
#'   `per_base_quality_R1` and `per_base_content_R1` also have
#'   `position_end` (see "Long reads"). With `detail = TRUE` it also holds
#'   `per_base_quality_quantiles_R1` (and `_R2`): `position`, `q10`, `q25`,
#'   `q50`, `q75`, `q90`, `n_fraction` (and `position_end` for reads over
#'   1,000 bases); and `duplication_levels_R1`,
#'   `duplication_totals_R1`, `overrepresented_sequences_R1`,
#'   `adapter_content_R1`, `per_sequence_quality_R1` (`quality`,
#'   `count`), `per_sequence_gc_R1` (`gc_percent`, `count`,
#'   `theoretical`) and `per_tile_quality_R1` (`tile`, `position`,
#'   `deviation`) (and `_R2`) as described at [tolp_summary_detail()],
#'   measured as FastQC 0.11.9 measures them. It has [print()][print.tolp_summary],
#'   [format()][format.tolp_summary], [summary()][summary.tolp_summary],
#'   [as.data.frame()][as.data.frame.tolp_summary] and
#'   [plot()][plot.tolp_summary] methods.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' qc <- tolp_summary(c(r1, r2))
#' qc
#' head(qc$per_base_quality_R1)
#' head(qc$insert_size)
#' tolp_summary(r1, max_reads = 100)$basic_stats_R1
tolp_summary <- function(input, phred33 = TRUE, min_overlap = 10, max_mismatch_rate = 0.1,
                         max_reads = NULL, threads = getOption("tolp.threads", 1L),
                         detail = FALSE, check_pairs = TRUE, interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  check_paths(input, "input")
  if (length(input) > 2L) stop_argument("`input` must hold one or two paths")
  check_flag(phred33, "phred33")
  check_number(min_overlap, "min_overlap", min = 1, max = .Machine$integer.max, integer = TRUE)
  check_number(max_mismatch_rate, "max_mismatch_rate", min = 0, max = 1)
  if (is.null(max_reads)) {
    max_reads <- 0
  } else {
    check_number(max_reads, "max_reads", min = 1, integer = TRUE)
  }
  check_flag(detail, "detail")
  check_flag(check_pairs, "check_pairs")
  # With detail, the tables of tolp_summary_detail(sequences = TRUE) follow
  # the summary's, counted in the same pass.
  routine <- if (detail) `_tolp_rcpp_tolp_detailed_summary` else `_tolp_rcpp_tolp_summary_checked`
  result <- .Call(routine, input, phred33, as.integer(min_overlap), as.double(max_mismatch_rate),
                  as.double(max_reads), check_threads(threads), check_pairs)
  quantiles <- names(result) %in% c("R1", "R2")
  names(result)[quantiles] <- paste0("per_base_quality_quantiles_", names(result)[quantiles])
  structure(result, class = "tolp_summary")
}

# The read ends present in a summary: "R1", and "R2" for pairs.
summary_ends <- function(x) {
  ends <- sub("^basic_stats_", "", grep("^basic_stats_", names(x), value = TRUE))
  ends[order(ends)]
}

# Mean quality over every base of one end, NA without bases.
overall_mean_quality <- function(per_base) {
  if (sum(per_base$n) == 0) return(NA_real_)
  sum(per_base$mean_q * per_base$n) / sum(per_base$n)
}

format_count <- function(x) format(x, big.mark = ",", scientific = FALSE, trim = TRUE)

# A figure rounded to one decimal, never in scientific notation: "150",
# "48.1", "100,000".
format_decimal <- function(x) {
  format(round(x, 1), big.mark = ",", scientific = FALSE, trim = TRUE)
}

# Value at the weighted median of a (key, count) table.
weighted_median <- function(keys, counts) {
  keys[which(cumsum(counts) >= sum(counts) / 2)[1]]
}

#' Summaries of a quality-control result
#'
#' `print()` shows a result of [tolp_summary()] as a few lines: for each
#' read end the reads, bases, read lengths, GC content and mean quality (an
#' end without reads says "no reads"), and for pairs the insert sizes.
#' `format()` gives those lines as a character vector.
#'
#' `summary()` returns the key figures as a data frame with one row per
#' read end, so the results of several samples can be `rbind()`-ed into one
#' table: `end` (`"R1"`, `"R2"`), `reads`, `bases`, `length_min`,
#' `length_mean`, `length_max`, `gc_percent`, `mean_quality` (over every
#' base of the end) and `insert_size_median` (the same on both rows of a
#' pair; `NA` for single reads and for pairs without overlaps). Lengths are
#' `NA` for an end without reads, as are its GC content and mean quality.
#' The data frame has the class `"tolp_summary_table"`, whose `format()`
#' and `print()` show counts with thousands separators.
#'
#' `as.data.frame()` gives every figure of every table in long form, one
#' row each, with columns `end` (`"R1"`, `"R2"`, or `NA` for the insert
#' sizes of pairs), `table` (the name of the table without its end),
#' `key` (the position, length, quality or insert size that the row is
#' about; `NA` for the basic counts), `name` and `value`:
#'
#' | `table` | `key` | `name` | `value` |
#' |---|---|---|---|
#' | `"basic_stats"` | `NA` | `"total_sequences"`, `"total_bases"`, `"seq_len_min"`, `"seq_len_mean"`, `"seq_len_max"`, `"gc_percent"` | the figure |
#' | `"per_base_quality"` | position | `"mean_q"`, `"n"` (and `"position_end"` where positions are grouped) | mean quality, bases at the position (the last position of the group) |
#' | `"per_base_content"` | position | `"count_A"`, `"fraction_A"`, ... for each base seen there | bases, share of the position's bases |
#' | `"length_distribution"` | length | `"count"` | reads of that length |
#' | `"avg_read_quality"` | mean quality of a read | `"count"` | reads |
#' | `"insert_size"` | insert size | `"count"` | pairs |
#'
#' @param x,object A result of [tolp_summary()], or for the methods of
#'   `"tolp_summary_table"` a result of `summary()`.
#' @param row.names,optional Ignored.
#' @param ... Ignored.
#' @return `print()`: `x`, invisibly. `format()`: a character vector of
#'   lines. `summary()`: a data frame with a row per read end.
#'   `as.data.frame()`: a data frame.
#' @name tolp_summary_methods
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' qc <- tolp_summary(c(r1, r2))
#' qc
#' summary(qc)
#' figures <- as.data.frame(qc)
#' subset(figures, table == "per_base_quality" & name == "mean_q" & value < 30)
NULL

#' @rdname tolp_summary_methods
#' @export
print.tolp_summary <- function(x, ...) {
  cat(format(x), sep = "\n")
  invisible(x)
}

#' @rdname tolp_summary_methods
#' @export
format.tolp_summary <- function(x, ...) {
  ends <- summary_ends(x)
  lines <- sprintf("tolp summary: %s", if (length(ends) == 2L) "read pairs" else "single reads")
  for (end in ends) {
    lines <- c(lines, format_end_line(end, x[[paste0("basic_stats_", end)]],
                                      x[[paste0("per_base_quality_", end)]]))
  }
  if (length(ends) == 2L) lines <- c(lines, format_insert_line(x$insert_size))
  lines
}

# "R1: 2,000 reads, 300,000 bases, length 150-150 (mean 150), GC 48.1%,
# mean quality 35.2", or "R1: no reads" when nothing was tabulated.
format_end_line <- function(end, stats, per_base) {
  if (stats$total_sequences == 0) return(sprintf("  %s: no reads", end))
  sprintf("  %s: %s reads, %s bases, length %s-%s (mean %s), GC %s%%, mean quality %s",
          end, format_count(stats$total_sequences), format_count(stats$total_bases),
          format_count(stats$seq_len_min), format_count(stats$seq_len_max),
          format_decimal(stats$seq_len_mean), format_decimal(stats$gc_percent),
          format_decimal(overall_mean_quality(per_base)))
}

format_insert_line <- function(inserts) {
  if (is.null(inserts) || nrow(inserts) == 0L) return("  insert size: no overlapping pairs")
  sprintf("  insert size: %s pairs overlap, median %s, range %s-%s",
          format_count(sum(inserts$count)),
          format_count(weighted_median(inserts$insert_size, inserts$count)),
          format_count(min(inserts$insert_size)), format_count(max(inserts$insert_size)))
}

#' @rdname tolp_summary_methods
#' @export
summary.tolp_summary <- function(object, ...) {
  inserts <- object$insert_size
  insert_median <- if (is.null(inserts) || nrow(inserts) == 0L) NA_real_
                   else as.double(weighted_median(inserts$insert_size, inserts$count))
  rows <- lapply(summary_ends(object), function(end) {
    stats <- object[[paste0("basic_stats_", end)]]
    empty <- stats$total_sequences == 0
    length_or_na <- function(value) if (empty) NA_real_ else as.double(value)
    data.frame(end = end, reads = stats$total_sequences, bases = stats$total_bases,
               length_min = length_or_na(stats$seq_len_min),
               length_mean = length_or_na(stats$seq_len_mean),
               length_max = length_or_na(stats$seq_len_max), gc_percent = stats$gc_percent,
               mean_quality = overall_mean_quality(object[[paste0("per_base_quality_", end)]]),
               insert_size_median = insert_median, stringsAsFactors = FALSE)
  })
  structure(do.call(rbind, rows), class = c("tolp_summary_table", "data.frame"))
}

# Prints the per-end table with counts as "300,000" rather than "3e+05",
# and the other figures to one decimal.
#' @rdname tolp_summary_methods
#' @export
format.tolp_summary_table <- function(x, ...) {
  counts <- c("reads", "bases", "length_min", "length_max", "insert_size_median")
  shown <- as.data.frame(lapply(names(x), function(column) {
    values <- x[[column]]
    if (!is.numeric(values)) return(values)
    formatter <- if (column %in% counts) format_count else format_decimal
    ifelse(is.na(values), "NA", vapply(values, formatter, character(1)))
  }), stringsAsFactors = FALSE, col.names = names(x))
  rownames(shown) <- rownames(x)
  shown
}

#' @rdname tolp_summary_methods
#' @export
print.tolp_summary_table <- function(x, ...) {
  print.data.frame(format(x), right = TRUE)
  invisible(x)
}

#' @rdname tolp_summary_methods
#' @export
as.data.frame.tolp_summary <- function(x, row.names = NULL, optional = FALSE, ...) {
  ends <- summary_ends(x)
  per_end <- function(end) {
    table <- function(kind) x[[paste0(kind, "_", end)]]
    stats <- table("basic_stats")
    quality <- table("per_base_quality")
    content <- table("per_base_content")
    # Grouped positions (long reads) also give the last position of each.
    figures <- c("mean_q", "n", if (!is.null(quality$position_end)) "position_end")
    rbind(
      summary_rows(end, "basic_stats", NA_real_, names(stats), unlist(stats)),
      summary_rows(end, "per_base_quality", rep(quality$position, each = length(figures)),
                   rep(figures, times = nrow(quality)),
                   as.vector(do.call(rbind, lapply(quality[figures], as.double)))),
      summary_rows(end, "per_base_content", rep(content$position, each = 2L),
                   as.vector(rbind(sprintf("count_%s", content$base),
                                   sprintf("fraction_%s", content$base))),
                   as.vector(rbind(content$count, content$fraction))),
      count_rows(end, "length_distribution", table("length_distribution"), "length"),
      count_rows(end, "avg_read_quality", table("avg_read_quality"), "avg_quality"))
  }
  rows <- do.call(rbind, c(lapply(ends, per_end),
                           list(count_rows(NA_character_, "insert_size", x$insert_size,
                                           "insert_size"))))
  rownames(rows) <- NULL
  rows
}

summary_rows <- function(end, table, key, name, value) {
  n <- length(value)
  data.frame(end = rep(as.character(end), n), table = rep(table, n),
             key = rep(as.double(key), length.out = n), name = as.character(name),
             value = as.double(value), stringsAsFactors = FALSE)
}

# Rows of a (key, count) table; nothing for a table that is absent.
count_rows <- function(end, table, counts, key) {
  if (is.null(counts)) return(summary_rows(end, table, numeric(), character(), numeric()))
  summary_rows(end, table, counts[[key]], rep("count", nrow(counts)), counts$count)
}

#' Plot a quality-control summary
#'
#' Draws four panels in base graphics: mean quality per position (on
#' good / fair / poor bands split at 28 and 20), base composition per
#' position, the read-length distribution, and the insert-size
#' distribution (for single reads, or pairs without overlaps, the
#' distribution of per-read mean quality instead). R1 is drawn in grey and
#' solid, R2 in blue and dashed. A title above the four panels names the
#' sample.
#'
#' @param x A result of [tolp_summary()].
#' @param main Title above the panels; `""` draws none. `NULL` (the
#'   default) takes the name of the object passed as `x` when it is a plain
#'   name (as in `plot(qc)`), otherwise `"tolp summary"`.
#' @param ... Further graphical parameters for [graphics::par()].
#' @return `x`, invisibly.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' plot(tolp_summary(c(r1, r2)))
plot.tolp_summary <- function(x, main = NULL, ...) {
  if (is.null(main)) main <- default_plot_title(substitute(x))
  ends <- summary_ends(x)
  titled <- length(main) > 0L && any(nzchar(main))
  old <- graphics::par(mfrow = c(2, 2), mar = c(4, 4, 2.5, 1), mgp = c(2.4, 0.8, 0),
                       oma = c(0, 0, if (titled) 2 else 0, 0), ...)
  on.exit(graphics::par(old))
  tables <- function(kind) {
    stats::setNames(lapply(ends, function(end) x[[paste0(kind, "_", end)]]), ends)
  }
  quality <- tables("per_base_quality")
  positions <- max(1, unlist(lapply(quality, row_position_ends)))
  plot_quality_panel(quality, positions)
  plot_content_panel(tables("per_base_content"), positions)
  plot_distribution_panel(tables("length_distribution"), "length", "Read length",
                          "Read lengths")
  if (!is.null(x$insert_size)) {
    plot_distribution_panel(list(pairs = x$insert_size), "insert_size", "Insert size",
                            "Insert sizes")
  } else {
    plot_distribution_panel(tables("avg_read_quality"), "avg_quality", "Mean quality of a read",
                            "Read mean quality")
  }
  if (titled) graphics::mtext(main, side = 3, outer = TRUE, line = 0.5, font = 2, cex = 1.2)
  invisible(x)
}

# The sample's name is the object's name when the caller passed a plain
# name; a call such as tolp_summary(...) would make a poor title.
default_plot_title <- function(expr) {
  if (is.name(expr)) as.character(expr) else "tolp summary"
}

end_colours <- c(R1 = "#4D4D4D", R2 = "#377EB8", pairs = "#4D4D4D")
end_line_types <- c(R1 = 1, R2 = 2, pairs = 1)

end_legend <- function(where, ends, bars = FALSE) {
  if (length(ends) < 2L) return(invisible())
  if (bars) {
    graphics::legend(where, legend = ends, fill = end_colours[ends], border = NA, bty = "n",
                     cex = 0.8)
  } else {
    graphics::legend(where, legend = ends, col = end_colours[ends], lty = end_line_types[ends],
                     lwd = 1.5, bty = "n", cex = 0.8)
  }
}

plot_quality_panel <- function(quality, positions) {
  top <- max(41, unlist(lapply(quality, function(q) q$mean_q)), na.rm = TRUE)
  plot(NA, xlim = c(1, positions), ylim = c(0, top), xlab = "Position in read",
       ylab = "Mean quality", main = "Quality per position")
  usr <- graphics::par("usr")
  graphics::rect(usr[1], c(usr[3], 20, 28), usr[2], c(20, 28, usr[4]),
                 col = c("#F4CCCC", "#FCE8B2", "#D9EAD3"), border = NA)
  for (end in names(quality)) {
    graphics::lines(row_position_middles(quality[[end]]), quality[[end]]$mean_q,
                    col = end_colours[[end]], lty = end_line_types[[end]], lwd = 1.5)
  }
  graphics::box()
  end_legend("bottomleft", names(quality))
}

plot_content_panel <- function(content, positions) {
  base_colours <- c(A = "#1B9E77", C = "#377EB8", G = "#444444", T = "#E41A1C", N = "#FF9900")
  top <- max(0.5, unlist(lapply(content, function(t) t$fraction)))
  plot(NA, xlim = c(1, positions), ylim = c(0, min(1, top * 1.15)), xlab = "Position in read",
       ylab = "Fraction of bases", main = "Base content per position")
  for (end in names(content)) {
    table <- content[[end]]
    # A base absent from a row has a share of 0 there; rows of grouped
    # positions are drawn at the middle of their group.
    grouped <- !is.null(table$position_end)
    keys <- if (grouped) unique(table$position) else seq_len(positions)
    drawn_at <- if (grouped) row_position_middles(table[match(keys, table$position), ]) else keys
    for (base in names(base_colours)) {
      rows <- table[table$base == base, ]
      if (nrow(rows) == 0) next
      fraction <- numeric(length(keys))
      fraction[match(rows$position, keys)] <- rows$fraction
      graphics::lines(drawn_at, fraction, col = base_colours[[base]], lty = end_line_types[[end]])
    }
  }
  graphics::legend("topright", legend = names(base_colours), col = base_colours, lwd = 2,
                   bty = "n", horiz = TRUE, cex = 0.8)
  if (length(content) == 2L) {
    graphics::legend("topleft", legend = names(content), lty = end_line_types[names(content)],
                     bty = "n", cex = 0.8)
  }
}

# Bars of (key, count) tables; with two tables each key gets a bar per end.
plot_distribution_panel <- function(tables, key, xlab, main) {
  keys <- unlist(lapply(tables, function(t) t[[key]]))
  if (length(keys) == 0) {
    graphics::plot.new()
    graphics::title(main = main)
    graphics::text(0.5, 0.5, "no data")
    return(invisible())
  }
  counts <- unlist(lapply(tables, function(t) t$count))
  centre <- mean(range(keys))
  half_width <- max(diff(range(keys)) / 2 + 0.5, 3)
  plot(NA, xlim = centre + c(-half_width, half_width), ylim = c(0, max(counts) * 1.08),
       xlab = xlab, ylab = "Count", main = main)
  width <- 0.9 / length(tables)
  for (i in seq_along(tables)) {
    left <- tables[[i]][[key]] - 0.45 + (i - 1) * width
    graphics::rect(left, 0, left + width, tables[[i]]$count, col = end_colours[[names(tables)[i]]],
                   border = NA)
  }
  end_legend("topleft", names(tables), bars = TRUE)
}
