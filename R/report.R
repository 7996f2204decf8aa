#' A self-contained HTML quality-control report
#'
#' Writes one HTML file that holds everything it shows: figures as inline
#' PNG images, its style sheet inline, and no reference to any other file or
#' address, so it can be mailed or archived as it is.
#'
#' For each sample the page shows the basic statistics of every read end, a
#' pass / warn / fail flag per module with the limits it was judged by, and
#' the figures of [autoplot()][autoplot.tolp_summary]: quality per position,
#' base content, read lengths, mean read quality, N content and, for pairs,
#' insert sizes, and with the detail also sequence duplication, adapter
#' content and the over-represented sequences. Quality boxes need the
#' quantiles of
#' `tolp_summary(detail = TRUE)`; without them the quality figure and flag
#' use the mean. The limits (close to FastQC's) are:
#'
#' | module | warn | fail |
#' |---|---|---|
#' | lowest median quality at a position | below 28 | below 20 |
#' | most common mean quality of a read | below 27 | below 20 |
#' | largest A-T or G-C difference at a position | above 10 points | above 20 points |
#' | GC share of all bases | outside 30-70 % | outside 20-80 % |
#' | largest N share at a position | above 5 % | above 20 % |
#' | read lengths | more than one length | - |
#' | reads that deduplication would remove | above 20 % | above 50 % |
#' | largest share of the reads held by one sequence | above 0.1 % | above 1 % |
#' | largest share of reads with one adapter by a position | above 5 % | above 10 % |
#'
#' The last three (FastQC's limits), their figures and the table of
#' over-represented sequences (the 20 most frequent per end) need the tables of
#' `tolp_summary(detail = TRUE)`; a summary without them shows "no data"
#' there.
#'
#' Several samples, for example `list(before = qc1, after = qc2)`, get a
#' table of their basic statistics side by side and one of their flags, then
#' a section each. A [tolp_preprocess()] result shows its counts, followed
#' by summaries of its inputs and of its outputs ("before" and "after") as
#' long as those files are still there.
#'
#' The page is written under a temporary name beside `file` and renamed
#' once complete: a page that cannot be written (a full disk) fails with a
#' `tolp_write_error` naming `file` (see [tolp_conditions]) and leaves no
#' partial page. `file` may not be one of the files the report reads (the
#' inputs and outputs of a preprocessing result).
#'
#' @param x A [tolp_summary()] result, a [tolp_preprocess()] result, or a
#'   named list of them (one per sample; unnamed ones are numbered).
#' @param file Path of the HTML file to write.
#' @param title Title of the page; by default "tolp quality report".
#' @return `file`, invisibly.
#' @md
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' qc <- tolp_summary(c(r1, r2), detail = TRUE)
#' page <- tolp_report(qc, tempfile(fileext = ".html"), title = "Sample pair")
#' file.size(page)
#' # Two samples side by side: all reads, and the first 500 pairs.
#' first <- tolp_summary(c(r1, r2), max_reads = 500, detail = TRUE)
#' tolp_report(list(all = qc, first_500 = first), tempfile(fileext = ".html"))
tolp_report <- function(x, file = "qc.html", title = NULL) {
  if (!is.character(file) || length(file) != 1L || is.na(file) || !nzchar(file)) {
    stop_argument("`file` must be one path")
  }
  if (is.null(title)) title <- "tolp quality report"
  if (!is.character(title) || length(title) != 1L || is.na(title)) {
    stop_argument("`title` must be one string or NULL")
  }
  check_side_files(report_reads(x), list(), c(file = file))
  samples <- report_samples(x, title)
  sections <- Map(sample_section, names(samples), samples)
  # save_html gathers the head tags into the document's <head> and adds
  # the charset; the page has no dependencies, so it writes no lib folder.
  page <- htmltools::tagList(
    htmltools::tags$head(htmltools::tags$title(title),
                         # CSS is not text to escape: quotes in it must stay quotes.
                         htmltools::tags$style(htmltools::HTML(report_css))),
    htmltools::tags$body(
      htmltools::tags$h1(title),
      htmltools::tags$p(class = "made",
                        sprintf("Made by tolp %s on %s.", utils::packageVersion("tolp"),
                                format(Sys.time(), "%Y-%m-%d %H:%M"))),
      if (length(samples) > 1L) comparison_section(samples),
      sections))
  # The page is made in memory, then written as a side file: all of it or
  # nothing under its name.
  html <- rawConnection(raw(0), "wb")
  on.exit(close(html))
  htmltools::save_html(page, html)
  write_side_files(file, list(rawConnectionValue(html)))
  invisible(file)
}

# The files a report of `x` reads again: the inputs and outputs of its
# preprocessing results.
report_reads <- function(x) {
  results <- if (is_report_result(x)) list(x) else if (is.list(x)) x else list()
  unlist(lapply(results, function(r) {
    if (inherits(r, "tolp_preprocess")) c(r$input, r$output) else character()
  }), use.names = FALSE)
}

is_report_result <- function(x) inherits(x, c("tolp_summary", "tolp_preprocess"))

# The samples of `x` as a named list of summaries and preprocessing results;
# a preprocessing result brings summaries of its inputs and outputs.
report_samples <- function(x, title) {
  if (is_report_result(x)) return(with_before_and_after(stats::setNames(list(x), title)))
  if (!is.list(x) || length(x) == 0L || !all(vapply(x, is_report_result, TRUE))) {
    stop_argument("`x` must be a tolp_summary, a tolp_preprocess result or a list of them")
  }
  labels <- names(x)
  if (is.null(labels)) labels <- rep("", length(x))
  missing <- is.na(labels) | !nzchar(labels)
  labels[missing] <- paste("sample", which(missing))
  with_before_and_after(stats::setNames(x, make.unique(labels, sep = " ")))
}

# Each preprocessing result whose inputs and outputs are still there is
# followed by summaries of both ("<name> before", "<name> after"), so the
# page shows what the cleaning changed.
with_before_and_after <- function(samples) {
  readable <- function(paths) {
    all(file.exists(paths) | paths %in% tolp_mem_list()$mem_key)
  }
  expanded <- Map(function(name, x) {
    if (!inherits(x, "tolp_preprocess") || !readable(x$input) || !readable(x$output)) {
      return(stats::setNames(list(x), name))
    }
    threads <- getOption("tolp.threads", 1L)
    stats::setNames(list(x, tolp_summary(x$input, detail = TRUE, threads = threads),
                         tolp_summary(x$output, detail = TRUE, threads = threads)),
                    c(name, paste(name, c("before", "after"))))
  }, names(samples), samples)
  do.call(c, unname(expanded))
}

report_css <- "
body { font-family: 'DejaVu Sans', Arial, Helvetica, sans-serif; color: #222; margin: 24px 40px;
       max-width: 1180px; line-height: 1.4; }
h1 { font-size: 26px; margin-bottom: 4px; }
h2 { font-size: 21px; border-bottom: 2px solid #2F4F6F; padding-bottom: 4px; margin-top: 36px; }
h3 { font-size: 16px; margin: 18px 0 6px; }
p.made, p.note { color: #666; font-size: 13px; margin-top: 0; }
table { border-collapse: collapse; margin: 6px 0 14px; font-size: 13px; }
th, td { border: 1px solid #CCC; padding: 3px 10px; text-align: right; }
th { background: #EEF2F6; }
td.label, th.label { text-align: left; }
.status { display: inline-block; min-width: 46px; padding: 1px 6px; border-radius: 3px;
          font-weight: bold; text-align: center; color: #FFF; }
.pass { background: #2E8B57; } .warn { background: #E69F00; } .fail { background: #C0392B; }
.nodata { background: #999; }
.figures { display: grid; grid-template-columns: 1fr 1fr; gap: 12px; }
figure { margin: 0; } figure.wide { grid-column: 1 / span 2; }
figure img { width: 100%; height: auto; border: 1px solid #DDD; }
.sequences td.label:first-child { font-family: 'DejaVu Sans Mono', monospace; font-size: 12px;
                                  word-break: break-all; }
"

# A table of a data frame; `labels` are the leading text columns.
html_table <- function(frame, labels = 1L) {
  header <- htmltools::tags$tr(lapply(seq_along(frame), function(j) {
    htmltools::tags$th(class = if (j %in% labels) "label", names(frame)[j])
  }))
  rows <- lapply(seq_len(nrow(frame)), function(i) {
    htmltools::tags$tr(lapply(seq_along(frame), function(j) {
      cell <- frame[[j]][[i]]
      htmltools::tags$td(class = if (j %in% labels) "label", cell)
    }))
  })
  htmltools::tags$table(htmltools::tags$thead(header), htmltools::tags$tbody(rows))
}

status_badge <- function(status) {
  htmltools::tags$span(class = paste("status", gsub(" ", "", status)), status)
}

format_number <- function(x, digits = 1) {
  ifelse(is.na(x), "-", formatC(x, format = "f", digits = digits, big.mark = ","))
}

# Basic statistics of a summary, one column per end.
basic_stats_columns <- function(x) {
  ends <- summary_ends(x)
  columns <- lapply(ends, function(end) {
    stats <- x[[paste0("basic_stats_", end)]]
    c(format_count(stats$total_sequences), format_count(stats$total_bases),
      sprintf("%s-%s", stats$seq_len_min, stats$seq_len_max),
      format_number(stats$seq_len_mean), format_number(stats$gc_percent),
      format_number(overall_mean_quality(x[[paste0("per_base_quality_", end)]])))
  })
  frame <- data.frame(statistic = c("reads", "bases", "length range", "mean length", "GC (%)",
                                    "mean quality"), stringsAsFactors = FALSE)
  frame[ends] <- columns
  if (length(ends) == 2L) {
    inserts <- x$insert_size
    median_insert <- if (is.null(inserts)) "-"
                     else as.character(weighted_median(inserts$insert_size, inserts$count))
    frame <- rbind(frame, c("median insert size", median_insert, ""))
  }
  frame
}

sample_section <- function(name, x) {
  if (inherits(x, "tolp_preprocess")) return(preprocess_section(name, x))
  htmltools::tags$section(
    htmltools::tags$h2(name),
    htmltools::tags$h3("Basic statistics"),
    html_table(basic_stats_columns(x)),
    htmltools::tags$h3("Modules"),
    htmltools::tags$p(class = "note", "A module passes unless its measure crosses the warn or ",
                      "the fail limit; the limits are close to FastQC's defaults."),
    html_table(module_flags(x), labels = 1:2),
    htmltools::tags$h3("Figures"),
    sample_figures(name, x))
}

# One row per module: what it measures, its limits, and per end the value
# with its flag.
module_flags <- function(x) {
  modules <- qc_modules(x)
  flags <- data.frame(module = qc_module_limits$module, measure = qc_module_limits$measure,
                      warn = qc_module_limits$warn, fail = qc_module_limits$fail,
                      stringsAsFactors = FALSE)
  for (end in summary_ends(x)) {
    rows <- modules[modules$end == end, ]
    digits <- qc_module_limits$digits[match(rows$module, qc_module_limits$module)]
    flags[[end]] <- Map(function(value, digits, status) {
      htmltools::tagList(format_number(value, digits), " ", status_badge(status))
    }, rows$value, digits, rows$status)
  }
  flags
}

sample_figures <- function(name, x) {
  ends <- length(summary_ends(x))
  wide_height <- if (ends == 2L) 6.4 else 3.8
  figure <- function(which, wide = FALSE) {
    plot <- autoplot.tolp_summary(x, which, sample = name)
    htmltools::tags$figure(class = if (wide) "wide",
                           inline_png(plot, width = if (wide) 11 else 5.5,
                                      height = if (wide) wide_height else 3.6,
                                      alt = sprintf("%s: %s", name, figure_titles[[which]])))
  }
  detailed <- has_sequence_tables(x)
  htmltools::tagList(
    htmltools::tags$div(class = "figures", figure("quality", TRUE), figure("content", TRUE),
                        figure("length"), figure("mean_quality"), figure("n_content"),
                        if (ends == 2L) figure("insert_size"),
                        if (detailed) figure("duplication"),
                        if (detailed) figure("adapter_content", TRUE)),
    if (detailed) overrepresented_tables(x))
}

has_sequence_tables <- function(x) {
  !is.null(x[[paste0("duplication_levels_", summary_ends(x)[1])]])
}

# Per end, the most frequent over-represented sequences with their counts
# and possible sources, or a line saying there are none. A sample of many
# duplicates can have hundreds; the page shows the first `shown`.
overrepresented_tables <- function(x, shown = 20L) {
  htmltools::tagList(
    htmltools::tags$h3("Over-represented sequences"),
    lapply(summary_ends(x), function(end) {
      rows <- x[[paste0("overrepresented_sequences_", end)]]
      if (nrow(rows) == 0L) {
        return(htmltools::tags$p(class = "note",
                                 sprintf("%s: no sequence makes up more than 0.1%% of the reads.",
                                         end)))
      }
      heading <- if (nrow(rows) <= shown) end
                 else sprintf("%s: the %d most frequent of %s", end, shown, format_count(nrow(rows)))
      rows <- utils::head(rows, shown)
      table <- data.frame(sequence = rows$sequence, count = format_count(rows$count),
                          `reads (%)` = format_number(rows$percent, 2),
                          `possible source` = ifelse(is.na(rows$source), "no hit", rows$source),
                          check.names = FALSE, stringsAsFactors = FALSE)
      htmltools::tagList(htmltools::tags$p(class = "note", heading),
                         htmltools::tags$div(class = "sequences", html_table(table, c(1L, 4L))))
    }))
}

# An <img> holding the plot as base64 PNG data.
inline_png <- function(plot, width, height, alt) {
  path <- tempfile(fileext = ".png")
  on.exit(unlink(path))
  grDevices::png(path, width = width, height = height, units = "in", res = 100, type = "cairo")
  tryCatch(print(plot), finally = grDevices::dev.off())
  data <- jsonlite::base64_enc(readBin(path, "raw", file.size(path)))
  htmltools::tags$img(src = paste0("data:image/png;base64,", gsub("\n", "", data)), alt = alt)
}

preprocess_section <- function(name, x) {
  figures <- summary(x)
  counts <- data.frame(figure = names(figures),
                       value = vapply(figures, function(v) {
                         if (is.logical(v) || is.character(v)) return(as.character(v))
                         if (!is.na(v) && v == round(v)) return(format_count(v))
                         format_number(v, 2)
                       }, ""), stringsAsFactors = FALSE)
  mates <- x$mates
  mates[-1] <- lapply(mates[-1], format_count)
  htmltools::tags$section(
    htmltools::tags$h2(name),
    htmltools::tags$h3("Counts"), html_table(counts),
    htmltools::tags$h3("Reads and bases per mate"), html_table(mates))
}

comparison_section <- function(samples) {
  summaries <- Filter(function(s) inherits(s, "tolp_summary"), samples)
  stats <- NULL
  flags <- NULL
  if (length(summaries) > 0L) {
    tables <- Map(function(name, x) {
      table <- basic_stats_columns(x)
      names(table)[-1] <- paste(name, names(table)[-1])
      table
    }, names(summaries), summaries)
    stats <- Reduce(function(a, b) merge(a, b, by = "statistic", all = TRUE, sort = FALSE),
                    tables)
    stats[is.na(stats)] <- "-"
    flags <- data.frame(module = qc_module_limits$module, stringsAsFactors = FALSE)
    for (name in names(summaries)) {
      modules <- qc_modules(summaries[[name]])
      flags[[name]] <- lapply(qc_module_limits$module, function(m) {
        status_badge(worst_status(modules$status[modules$module == m]))
      })
    }
  }
  htmltools::tags$section(
    htmltools::tags$h2("Samples side by side"),
    if (!is.null(stats)) htmltools::tagList(htmltools::tags$h3("Basic statistics"),
                                            html_table(stats)),
    if (!is.null(flags)) htmltools::tagList(
      htmltools::tags$h3("Modules (worst read end)"), html_table(flags)),
    if (length(summaries) < length(samples)) {
      htmltools::tags$p(class = "note", "Preprocessing results are shown in their own sections.")
    })
}
