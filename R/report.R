#' A self-contained, interactive HTML quality-control report
#'
#' Writes one HTML page that holds everything it shows: its style sheet, its
#' script, the plotting library plotly.js (from the plotly R package, stored
#' compressed) and the samples' figures as one JSON object. It refers to no
#' other file or address, so it can be mailed or archived as it is; it needs
#' a browser from 2023 or later (one that has `DecompressionStream`).
#'
#' Every sample is drawn in the same figure per module, and a selector above
#' the figures chooses the samples and read ends shown: quality per position
#' (median lines, with the 10-90 % and 25-75 % bands when one sample is
#' chosen), base content, N content, GC content per read with FastQC's
#' theoretical curve, mean quality per read, read lengths, duplication levels,
#' adapter content, insert sizes of pairs and a per-tile heatmap of one chosen
#' sample. The figures of sequence duplication, adapters and over-represented
#' sequences need the tables of `tolp_summary(detail = TRUE)`; a module whose
#' table a summary lacks is left out.
#'
#' A table has one row per sample and read end: its files, quality encoding
#' and read limit (for samples the report summarised itself), reads, bases,
#' lengths, GC, mean quality and the status of every module (FastQC's
#' modules, graded by `limits`); the limits themselves are listed below the
#' figures, with the over-represented sequences of each sample (the 20 most
#' frequent per end).
#'
#' A [tolp_preprocess()] result shows its counts and settings; while its
#' inputs and outputs are still there, they are summarised as two more
#' samples, "<name>: before" and "<name>: after", which a button overlays.
#'
#' The page is written under a temporary name beside `file` and renamed once
#' complete: a page that cannot be written (a full disk) fails with a
#' `tolp_write_error` naming `file` (see [tolp_conditions]) and leaves no
#' partial page. `file` may not be one of the files the report reads.
#'
#' @param x A [tolp_summary()] result, a [tolp_preprocess()] result, the
#'   paths of one sample's FASTQ files (one, or two for pairs), or a named
#'   list of any of these (one per sample; unnamed ones are numbered). Paths
#'   are summarised with `detail = TRUE`.
#' @param file Path of the HTML file to write.
#' @param title Title of the page; by default "tolp quality report".
#' @param limits The warn and fail limits the modules are graded by, as
#'   [tolp_qc_limits()] returns them.
#' @param phred33,max_reads,threads How the samples given as paths are
#'   summarised (see [tolp_summary()]); `threads` also summarises the files
#'   of preprocessing results.
#' @return `file`, invisibly.
#' @md
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' if (requireNamespace("plotly", quietly = TRUE)) {
#'   page <- tolp_report(list(pair = c(r1, r2)), tempfile(fileext = ".html"))
#'   file.size(page)
#'   # Two samples overlaid: all reads, and the first 500 pairs.
#'   first <- tolp_summary(c(r1, r2), max_reads = 500, detail = TRUE)
#'   tolp_report(list(all = c(r1, r2), first_500 = first), tempfile(fileext = ".html"))
#' }
tolp_report <- function(x, file = "qc.html", title = NULL, limits = tolp_qc_limits(),
                        phred33 = TRUE, max_reads = NULL,
                        threads = getOption("tolp.threads", 1L)) {
  if (!is.character(file) || length(file) != 1L || is.na(file) || !nzchar(file)) {
    stop_argument("`file` must be one path")
  }
  if (is.null(title)) title <- "tolp quality report"
  if (!is.character(title) || length(title) != 1L || is.na(title)) {
    stop_argument("`title` must be one string or NULL")
  }
  check_qc_limits_frame(limits)
  check_flag(phred33, "phred33")
  if (!is.null(max_reads)) check_number(max_reads, "max_reads", min = 1, integer = TRUE)
  threads <- check_threads(threads)
  given <- report_given(x, title)
  check_side_files(report_reads(given), list(), c(file = file))
  assets <- report_assets()
  samples <- report_samples(given, list(phred33 = phred33, max_reads = max_reads,
                                        threads = threads))
  data <- report_data(samples, title, limits)
  write_side_files(file, list(report_page(title, data, assets)))
  invisible(file)
}

# `x` as a named list of samples, each a summary, a preprocessing result or
# the paths of its FASTQ files.
report_given <- function(x, title) {
  if (is_report_sample(x)) return(stats::setNames(list(x), title))
  if (!is.list(x) || length(x) == 0L || !all(vapply(x, is_report_sample, TRUE))) {
    stop_argument(paste("`x` must be a tolp_summary, a tolp_preprocess result, the paths",
                        "of a sample's FASTQ files or a list of them"))
  }
  labels <- names(x)
  if (is.null(labels)) labels <- rep("", length(x))
  missing <- is.na(labels) | !nzchar(labels)
  labels[missing] <- paste("sample", which(missing))
  stats::setNames(x, make.unique(labels, sep = " "))
}

is_report_sample <- function(x) {
  inherits(x, c("tolp_summary", "tolp_preprocess")) ||
    (is.character(x) && length(x) %in% 1:2 && !anyNA(x) && all(nzchar(x)))
}

# Every file the report reads: FASTQ paths, and the inputs and outputs of
# preprocessing results.
report_reads <- function(given) {
  unlist(lapply(given, function(x) {
    if (is.character(x)) x
    else if (inherits(x, "tolp_preprocess")) c(x$input, x$output)
    else character()
  }), use.names = FALSE)
}

# Each sample as a list: `name`, `summary` (NULL for a preprocessing
# result), `files`, `encoding`, `max_reads` (NULL when unknown or all),
# `preprocess` (the result itself), `group` and `stage` for the summaries
# of a preprocessing result's files.
report_samples <- function(given, how) {
  summarised <- function(name, paths, phred33, max_reads, group = NULL, stage = NULL) {
    summary <- tolp_summary(paths, phred33 = phred33, max_reads = max_reads,
                            threads = how$threads, detail = TRUE)
    list(name = name, summary = summary, files = paths,
         encoding = if (phred33) "Phred+33" else "Phred+64", max_reads = max_reads,
         group = group, stage = stage)
  }
  readable <- function(paths) all(file.exists(paths) | paths %in% tolp_mem_list()$mem_key)
  expanded <- Map(function(name, x) {
    if (is.character(x)) return(list(summarised(name, x, how$phred33, how$max_reads)))
    if (inherits(x, "tolp_summary")) return(list(list(name = name, summary = x)))
    run <- list(name = name, preprocess = x)
    if (!readable(x$input) || !readable(x$output)) return(list(run))
    # A preprocessing run reads Phred+33 and all reads.
    list(run, summarised(paste0(name, ": before"), x$input, TRUE, NULL, name, "before"),
         summarised(paste0(name, ": after"), x$output, TRUE, NULL, name, "after"))
  }, names(given), given)
  do.call(c, unname(expanded))
}

# A number rounded to one decimal (or `digits`), "-" for NA, with thousands
# separated: the figures' labels use it too.
format_number <- function(x, digits = 1) {
  ifelse(is.na(x), "-", formatC(x, format = "f", digits = digits, big.mark = ","))
}
