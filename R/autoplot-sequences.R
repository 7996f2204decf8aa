# Figures of the sequence tables that tolp_summary(detail = TRUE) adds:
# duplication levels, over-represented sequences and adapter content.

# Why a figure has nothing to draw: the tables were not taken, or there
# were no reads.
missing_detail_figure <- function(x, kind) {
  if (is.null(x[[paste0(kind, "_", summary_ends(x)[1])]])) {
    return(empty_figure("no sequence figures: summarise with detail = TRUE"))
  }
  empty_figure("no reads")
}

duplication_figure <- function(x) {
  .data <- ggplot2::.data  # ggplot2 stays unloaded until a figure is drawn
  levels <- end_tables(x, "duplication_levels")
  if (is.null(levels)) return(missing_detail_figure(x, "duplication_levels"))
  order <- unique(levels$level)
  shares <- rbind(
    data.frame(end = levels$end, level = levels$level, percent = levels$reads_percent,
               of = "reads", stringsAsFactors = FALSE),
    data.frame(end = levels$end, level = levels$level, percent = levels$distinct_percent,
               of = "distinct sequences", stringsAsFactors = FALSE))
  shares$level <- factor(shares$level, order)
  totals <- end_tables(x, "duplication_totals")
  remaining <- paste(sprintf("%s: %s%%", totals$end, format_number(totals$remaining_percent)),
                     collapse = ", ")
  ggplot2::ggplot(shares, ggplot2::aes(x = .data$level, y = .data$percent, colour = .data$of,
                                       group = .data$of)) +
    ggplot2::geom_line(linewidth = 0.7) +
    ggplot2::geom_point(size = 1.4) +
    ggplot2::scale_colour_manual(values = c(reads = "#C0392B", `distinct sequences` = "#2F4F6F"),
                                 name = "Share of") +
    ggplot2::facet_wrap(~end, ncol = 1) +
    ggplot2::coord_cartesian(ylim = c(0, 100)) +
    ggplot2::labs(x = "Duplication level (occurrences of a sequence)", y = "Share (%)",
                  subtitle = sprintf("Reads left after deduplication: %s", remaining)) +
    figure_theme()
}

# Dashed lines at the warn and fail limits, one layer each so that every
# facet gets both.
limit_lines <- function(geom, at, limits) {
  colours <- c("#E69F00", "#C0392B")
  lapply(seq_along(limits), function(i) {
    do.call(geom, c(stats::setNames(list(limits[i]), at),
                    list(linetype = "dashed", colour = colours[i])))
  })
}

# Sequences longer than this are shortened in labels.
label_width <- 40L

overrepresented_figure <- function(x, shown = 10L) {
  .data <- ggplot2::.data  # ggplot2 stays unloaded until a figure is drawn
  if (is.null(x[[paste0("overrepresented_sequences_", summary_ends(x)[1])]])) {
    return(missing_detail_figure(x, "overrepresented_sequences"))
  }
  rows <- end_tables(x, "overrepresented_sequences")
  if (is.null(rows)) return(empty_figure("no over-represented sequences"))
  rows <- do.call(rbind, lapply(split(rows, rows$end), utils::head, shown))
  short <- ifelse(nchar(rows$sequence) > label_width,
                  paste0(substr(rows$sequence, 1L, label_width), "..."), rows$sequence)
  rows$label <- sprintf("%s (%s)", short, ifelse(is.na(rows$source), "no hit", rows$source))
  # Most frequent at the top of each panel.
  rows$label <- factor(paste(rows$end, rows$label), rev(unique(paste(rows$end, rows$label))))
  ggplot2::ggplot(rows, ggplot2::aes(x = .data$percent, y = .data$label)) +
    ggplot2::geom_col(fill = "#2F4F6F", width = 0.7) +
    limit_lines(ggplot2::geom_vline, "xintercept", c(0.1, 1)) +
    ggplot2::scale_y_discrete(labels = function(l) sub("^R[12] ", "", l)) +
    ggplot2::facet_wrap(~end, ncol = 1, scales = "free_y") +
    ggplot2::labs(x = "Share of reads (%)", y = NULL) +
    figure_theme() +
    ggplot2::theme(axis.text.y = ggplot2::element_text(family = "mono", size = 8))
}

adapter_content_figure <- function(x) {
  .data <- ggplot2::.data  # ggplot2 stays unloaded until a figure is drawn
  content <- end_tables(x, "adapter_content")
  if (is.null(content)) return(missing_detail_figure(x, "adapter_content"))
  content$adapter <- factor(content$adapter, unique(content$adapter))
  content$drawn_at <- row_position_middles(content)
  ggplot2::ggplot(content, ggplot2::aes(x = .data$drawn_at, y = 100 * .data$fraction,
                                        colour = .data$adapter)) +
    limit_lines(ggplot2::geom_hline, "yintercept", c(5, 10)) +
    ggplot2::geom_line(linewidth = 0.7) +
    # One colour per adapter, however many the adapter list holds.
    ggplot2::scale_colour_manual(values = rep_len(c("#C0392B", "#2F4F6F", "#1B9E77", "#FF9900",
                                                    "#7F7F7F", "#8E44AD", "#17BECF"),
                                                  nlevels(content$adapter)), name = NULL) +
    ggplot2::facet_wrap(~end, ncol = 1) +
    ggplot2::coord_cartesian(ylim = c(0, max(12, 100 * content$fraction))) +
    ggplot2::labs(x = "Position in read", y = "Reads with the adapter so far (%)") +
    figure_theme() +
    ggplot2::guides(colour = ggplot2::guide_legend(nrow = 2))
}
