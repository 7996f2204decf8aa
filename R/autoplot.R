#' ggplot2 figures of a quality-control summary
#'
#' Draws one module of a [tolp_summary()] result as a ggplot object:
#'
#' * `"quality"`: quality per position, one facet per read end, on bands
#'   of good (28 and above), fair (20 to 28) and poor (below 20) scores.
#'   With the per-position quantiles of `tolp_summary(detail = TRUE)` it
#'   shows boxes from the 25th to the 75th percentile around the median,
#'   whiskers to the 10th and 90th, and the mean as a line; without them,
#'   the mean only.
#' * `"content"`: the share of A, C, G, T and N per position, one line per
#'   base and one panel per end.
#' * `"length"`: the distribution of read lengths.
#' * `"mean_quality"`: the distribution of per-read mean quality.
#' * `"insert_size"`: the insert sizes of overlapping pairs.
#' * `"n_content"`: the share of N per position, with lines at 5 % and 20 %.
#' * `"duplication"`: the share of reads and of distinct sequences at each
#'   duplication level, with the share of reads that would remain after
#'   deduplication.
#' * `"overrepresented"`: the ten most frequent over-represented sequences
#'   of each end as their share of the reads, with their possible source
#'   and lines at 0.1 % and 1 %.
#' * `"adapter_content"`: per position, the share of reads in which each
#'   known adapter has started, with lines at 5 % and 10 %.
#'
#' The last three need the tables of `tolp_summary(detail = TRUE)` (see
#' [tolp_summary_detail()]). A module without data (no reads, no
#' overlapping pairs, no such tables) gives an empty figure that says so.
#'
#' @param object A result of [tolp_summary()].
#' @param which The module to draw.
#' @param sample Name of the sample in the title; by default the expression
#'   passed as `object`.
#' @param ... Ignored.
#' @return A ggplot object.
#' @md
#' @rawNamespace S3method(ggplot2::autoplot, tolp_summary)
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' qc <- tolp_summary(c(r1, r2), detail = TRUE)
#' ggplot2::autoplot(qc, "quality", sample = "sample")
#' ggplot2::autoplot(qc, "content")
#' figure <- tempfile(fileext = ".png")
#' ggplot2::ggsave(figure, ggplot2::autoplot(qc, "insert_size"), width = 6, height = 4)
#' ggplot2::autoplot(qc, "duplication")
#' ggplot2::autoplot(qc, "adapter_content")
autoplot.tolp_summary <- function(object, which = c("quality", "content", "length", "mean_quality",
                                                    "insert_size", "n_content", "duplication",
                                                    "overrepresented", "adapter_content"),
                                  sample = NULL, ...) {
  which <- match.arg(which)
  if (is.null(sample)) sample <- paste(deparse(substitute(object)), collapse = "")
  plot <- switch(which,
                 quality = quality_figure(object),
                 content = content_figure(object),
                 length = distribution_figure(end_tables(object, "length_distribution"),
                                              "length", "Read length"),
                 mean_quality = distribution_figure(end_tables(object, "avg_read_quality"),
                                                    "avg_quality", "Mean quality of a read"),
                 insert_size = insert_size_figure(object),
                 n_content = n_content_figure(object),
                 duplication = duplication_figure(object),
                 overrepresented = overrepresented_figure(object),
                 adapter_content = adapter_content_figure(object))
  plot + ggplot2::labs(title = sprintf("%s: %s", sample, figure_titles[[which]]))
}

figure_titles <- c(quality = "quality per position", content = "base content per position",
                   length = "read lengths", mean_quality = "mean quality of reads",
                   insert_size = "insert sizes", n_content = "N content per position",
                   duplication = "sequence duplication levels",
                   overrepresented = "over-represented sequences",
                   adapter_content = "adapter content per position")

base_colours <- c(A = "#1B9E77", C = "#377EB8", G = "#404040", T = "#E41A1C", N = "#FF9900")
figure_end_colours <- c(R1 = "#4D4D4D", R2 = "#377EB8")

# The tables of one kind for every end, stacked with an `end` column; when
# one end's rows group positions, every end's rows get `position_end`.
end_tables <- function(x, kind) {
  tables <- lapply(summary_ends(x), function(end) {
    table <- x[[paste0(kind, "_", end)]]
    if (is.null(table) || nrow(table) == 0L) return(NULL)
    cbind(end = end, table, stringsAsFactors = FALSE)
  })
  tables <- tables[!vapply(tables, is.null, logical(1))]
  if (any(vapply(tables, function(table) !is.null(table$position_end), logical(1)))) {
    tables <- lapply(tables, function(table) {
      table$position_end <- row_position_ends(table)
      table
    })
  }
  do.call(rbind, tables)
}

figure_theme <- function() {
  ggplot2::theme_bw(base_size = 11) +
    ggplot2::theme(plot.title = ggplot2::element_text(face = "bold"),
                   strip.background = ggplot2::element_rect(fill = "#EEEEEE"),
                   legend.position = "bottom")
}

# An x axis of whole numbers (lengths, scores, sizes) at least 10 wide, so a
# distribution of a single value is a bar with room around it rather than
# an axis of fractions.
whole_number_axis <- function(keys) {
  centre <- mean(range(keys))
  half <- max(diff(range(keys)) / 2 + 1, 5)
  limits <- c(centre - half, centre + half)
  breaks <- unique(round(pretty(limits)))
  ggplot2::scale_x_continuous(breaks = breaks[breaks >= limits[1] & breaks <= limits[2]],
                              limits = limits)
}

empty_figure <- function(message) {
  ggplot2::ggplot() +
    ggplot2::annotate("text", x = 0, y = 0, label = message, size = 5, colour = "#666666") +
    ggplot2::theme_void() +
    ggplot2::theme(plot.title = ggplot2::element_text(face = "bold"))
}

quality_figure <- function(x) {
  .data <- ggplot2::.data  # ggplot2 stays unloaded until a figure is drawn
  means <- end_tables(x, "per_base_quality")
  if (is.null(means)) return(empty_figure("no reads"))
  means <- means[!is.na(means$mean_q), ]
  quantiles <- end_tables(x, "per_base_quality_quantiles")
  top <- max(41, means$mean_q, quantiles$q90)
  bands <- data.frame(ymin = c(0, 20, 28), ymax = c(20, 28, top + 1),
                      band = factor(c("poor", "fair", "good"), c("good", "fair", "poor")))
  plot <- ggplot2::ggplot() +
    ggplot2::geom_rect(data = bands, ggplot2::aes(xmin = -Inf, xmax = Inf, ymin = .data$ymin,
                                                  ymax = .data$ymax, fill = .data$band),
                       alpha = 0.45) +
    ggplot2::scale_fill_manual(values = c(good = "#B7DDB0", fair = "#F7E3A1", poor = "#F2B8B5"),
                               name = NULL)
  if (!is.null(quantiles)) plot <- plot + quantile_boxes(quantiles)
  means$drawn_at <- row_position_middles(means)
  plot +
    ggplot2::geom_line(data = means, ggplot2::aes(x = .data$drawn_at, y = .data$mean_q,
                                                  colour = "mean"), linewidth = 0.7) +
    ggplot2::scale_colour_manual(values = c(mean = "#C0392B"), name = NULL) +
    ggplot2::facet_wrap(~end, ncol = 1) +
    ggplot2::coord_cartesian(ylim = c(0, top + 1), expand = FALSE) +
    ggplot2::labs(x = "Position in read", y = "Quality score") +
    figure_theme()
}

# Boxes of the quantiles, as wide as the positions of their row: one layer
# per width, since a layer's boxes share theirs.
quantile_boxes <- function(quantiles) {
  .data <- ggplot2::.data
  quantiles$drawn_at <- row_position_middles(quantiles)
  spans <- row_position_ends(quantiles) - quantiles$position + 1
  lapply(split(quantiles, spans), function(rows) {
    span <- row_position_ends(rows)[1] - rows$position[1] + 1
    ggplot2::geom_boxplot(data = rows, stat = "identity", width = 0.8 * span, linewidth = 0.25,
                          colour = "#2F4F6F", fill = "#FFFFFF",
                          ggplot2::aes(x = .data$drawn_at, group = .data$position,
                                       ymin = .data$q10, lower = .data$q25, middle = .data$q50,
                                       upper = .data$q75, ymax = .data$q90))
  })
}

content_figure <- function(x) {
  .data <- ggplot2::.data  # ggplot2 stays unloaded until a figure is drawn
  content <- end_tables(x, "per_base_content")
  if (is.null(content)) return(empty_figure("no reads"))
  content <- content[content$base %in% names(base_colours), ]
  content$base <- factor(content$base, names(base_colours))
  content$drawn_at <- row_position_middles(content)
  ggplot2::ggplot(content, ggplot2::aes(x = .data$drawn_at, y = 100 * .data$fraction,
                                        colour = .data$base)) +
    ggplot2::geom_line(linewidth = 0.6) +
    ggplot2::scale_colour_manual(values = base_colours, name = "Base", drop = FALSE) +
    ggplot2::facet_wrap(~end, ncol = 1) +
    ggplot2::coord_cartesian(ylim = c(0, max(50, 100 * content$fraction))) +
    ggplot2::labs(x = "Position in read", y = "Share of bases (%)") +
    figure_theme()
}

distribution_figure <- function(table, key, xlab) {
  .data <- ggplot2::.data  # ggplot2 stays unloaded until a figure is drawn
  if (is.null(table)) return(empty_figure("no reads"))
  ggplot2::ggplot(table, ggplot2::aes(x = .data[[key]], y = .data$count, fill = .data$end)) +
    ggplot2::geom_col(position = ggplot2::position_dodge2(preserve = "single", padding = 0),
                      width = 0.9) +
    ggplot2::scale_fill_manual(values = figure_end_colours, name = "Read end") +
    ggplot2::scale_y_continuous(labels = format_count) +
    whole_number_axis(table[[key]]) +
    ggplot2::labs(x = xlab, y = "Reads") +
    figure_theme()
}

insert_size_figure <- function(x) {
  .data <- ggplot2::.data  # ggplot2 stays unloaded until a figure is drawn
  inserts <- x$insert_size
  if (length(summary_ends(x)) < 2L) return(empty_figure("single reads: no insert sizes"))
  if (is.null(inserts) || nrow(inserts) == 0L) return(empty_figure("no overlapping pairs"))
  ggplot2::ggplot(inserts, ggplot2::aes(x = .data$insert_size, y = .data$count)) +
    ggplot2::geom_col(fill = "#4D4D4D", width = 1) +
    ggplot2::scale_y_continuous(labels = format_count) +
    whole_number_axis(inserts$insert_size) +
    ggplot2::labs(x = "Insert size", y = "Pairs") +
    figure_theme()
}

# Share of N per position and end: from the quantile tables when present,
# else from the base content.
n_content_table <- function(x) {
  detail <- end_tables(x, "per_base_quality_quantiles")
  if (!is.null(detail)) {
    return(detail[intersect(c("end", "position", "position_end", "n_fraction"), names(detail))])
  }
  content <- end_tables(x, "per_base_content")
  if (is.null(content)) return(NULL)
  keys <- unique(content[intersect(c("end", "position", "position_end"), names(content))])
  n_rows <- content[content$base == "N", ]
  found <- match(paste(keys$end, keys$position), paste(n_rows$end, n_rows$position))
  keys$n_fraction <- ifelse(is.na(found), 0, n_rows$fraction[found])
  rownames(keys) <- NULL
  keys
}

n_content_figure <- function(x) {
  .data <- ggplot2::.data  # ggplot2 stays unloaded until a figure is drawn
  table <- n_content_table(x)
  if (is.null(table)) return(empty_figure("no reads"))
  limits <- data.frame(percent = c(5, 20), limit = c("warn", "fail"))
  table$drawn_at <- row_position_middles(table)
  ggplot2::ggplot(table, ggplot2::aes(x = .data$drawn_at, y = 100 * .data$n_fraction,
                                      colour = .data$end)) +
    ggplot2::geom_hline(data = limits, ggplot2::aes(yintercept = .data$percent),
                        linetype = "dashed", colour = c("#E69F00", "#C0392B")) +
    ggplot2::geom_line(linewidth = 0.7) +
    ggplot2::scale_colour_manual(values = figure_end_colours, name = "Read end") +
    ggplot2::coord_cartesian(ylim = c(0, max(25, 100 * table$n_fraction))) +
    ggplot2::labs(x = "Position in read", y = "N (%)") +
    figure_theme()
}
