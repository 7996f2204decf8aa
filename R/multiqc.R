#' MultiQC files of summaries and preprocessing results
#'
#' Writes MultiQC custom content (files named `*_mqc.json`, which
#' `multiqc <folder>` picks up) for quality-control summaries and
#' preprocessing results, so that tolp's figures reach MultiQC's General
#' Statistics table and plots next to those of other tools. The command
#' line writes the same files, byte for byte: `tolp summary ... --multiqc`,
#' and `tolp preprocess ... --report`.
#'
#' For a summary ([tolp_summary()]) of sample `A`, the files are
#' `A_tolp_summary_general_stats_mqc.json`, columns of General Statistics
#' with one row per read end (`A_R1`, `A_R2` for pairs, `A` for single
#' reads): the reads, the GC content and, for a summary with
#' `detail = TRUE`, the share of duplicated reads (100 % minus the share
#' left after deduplication) and the largest share of reads holding one
#' adapter; and one line graph each, under the heading "tolp summary", of
#' the mean quality per position (`A_tolp_per_base_quality_mqc.json`), the
#' share of `N` per position (`_tolp_per_base_n_content`), and, when the
#' summary holds their tables, the reads by mean quality
#' (`_tolp_per_sequence_quality`), by GC content (`_tolp_per_sequence_gc`),
#' the duplication levels (`_tolp_duplication_levels`) and the adapter
#' content per position (`_tolp_adapter_content`, one line per end and
#' adapter). Section ids start with `tolp_`, so they do not collide with
#' those of MultiQC's FastQC module.
#'
#' For a preprocessing result ([tolp_preprocess()]), the files are
#' `A_tolp_preprocess_mqc.json`, the table of reads kept, removed and
#' trimmed that the preprocessing report writes too, and
#' `A_tolp_preprocess_general_stats_mqc.json`, columns of General
#' Statistics: the reads (pairs) in, the share kept and the share of reads
#' cut at an adapter.
#'
#' @param x A result of [tolp_summary()] or [tolp_preprocess()], or a
#'   named list of them, named by sample.
#' @param folder An existing folder for the files.
#' @param sample The sample name for a single result (letters, digits,
#'   `.`, `_` and `-`, not starting with `.`); `NULL` for a named list.
#' @return The paths written, invisibly.
#' @seealso [tolp_preprocess()] with `report = ` writes its MultiQC files
#'   beside the report.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' dir <- tempfile()
#' dir.create(dir)
#' qc <- tolp_summary(c(r1, r2), detail = TRUE)
#' tolp_multiqc(qc, dir, sample = "sample")
#' list.files(dir)
#' # then, in a shell: multiqc <dir>
tolp_multiqc <- function(x, folder, sample = NULL) {
  results <- multiqc_results(x, sample)
  if (!is.character(folder) || length(folder) != 1L || is.na(folder) || !dir.exists(folder)) {
    stop_argument("`folder` must be the path of an existing folder")
  }
  sections <- unlist(unname(Map(multiqc_sections, results, names(results))), recursive = FALSE)
  paths <- file.path(folder, names(sections))
  write_side_files(paths, lapply(sections, json_text))
  invisible(paths)
}

# `x` as a list of results named by sample.
multiqc_results <- function(x, sample) {
  if (inherits(x, c("tolp_summary", "tolp_preprocess"))) {
    if (!is_safe_label(sample)) {
      stop_argument("`sample` must be one name of letters, digits, '.', '_' and '-', not starting with '.'")
    }
    return(stats::setNames(list(x), sample))
  }
  if (!is.null(sample)) stop_argument("`sample` must be NULL when `x` is a list named by sample")
  if (!is.list(x) || length(x) == 0L || !all(vapply(x, inherits, NA, c("tolp_summary", "tolp_preprocess")))) {
    stop_argument("`x` must be a summary or preprocessing result, or a named list of them")
  }
  if (is.null(names(x)) || !all(vapply(names(x), is_safe_label, NA)) || anyDuplicated(names(x))) {
    stop_argument("the names of `x` must be distinct sample names of letters, digits, '.', '_' and '-'")
  }
  x
}

# One ordinary, visible component of a file name (as core/name_checks.h).
is_safe_label <- function(x) {
  is.character(x) && length(x) == 1L && !is.na(x) && grepl("^[A-Za-z0-9_-][A-Za-z0-9._-]*$", x)
}

# The files of one sample: contents named by file name.
multiqc_sections <- function(x, sample) {
  sections <- if (inherits(x, "tolp_preprocess")) {
    list(tolp_preprocess = multiqc_section(x, sample),
         tolp_preprocess_general_stats = preprocess_general_stats(x, sample))
  } else {
    summary_sections(x, sample)
  }
  stats::setNames(sections, paste0(sample, "_", names(sections), "_mqc.json"))
}

# A General Statistics column: title, description, then the optional
# fields in this order.
multiqc_column <- function(title, description, suffix = NULL, format = "{:,.1f}", max = 100,
                           scale) {
  column <- list(title = title, description = description, suffix = suffix, format = format,
                 min = 0, max = max, scale = scale)
  column[!vapply(column, is.null, NA)]
}

general_stats_section <- function(id, namespace, columns, data) {
  list(id = id, plot_type = "generalstats", namespace = namespace, pconfig = columns,
       data = data)
}

# A row without the figures that do not apply (NA), which MultiQC shows as
# empty cells.
multiqc_row <- function(...) {
  row <- list(...)
  row[!vapply(row, function(v) is.null(v) || is.na(v), NA)]
}

preprocess_general_stats_columns <- list(
  reads = multiqc_column("Reads in", "Reads (pairs, for paired input) in the input of tolp preprocess",
                         format = "{:,.0f}", max = NULL, scale = "Blues"),
  percent_kept = multiqc_column("% Kept", "Share of the reads (pairs) tolp preprocess kept",
                                suffix = "%", scale = "RdYlGn"),
  percent_adapter = multiqc_column("% Adapter",
                                   "Share of the reads tolp preprocess cut at an adapter (by the mates' overlap or an adapter match)",
                                   suffix = "%", scale = "OrRd"))

preprocess_general_stats <- function(x, sample) {
  reads_in <- sum(x$mates$reads_in)
  cuts <- x$adapter_cuts
  adapter_reads <- 0
  if (!is.null(cuts)) {
    kinds <- cuts$kind %in% c("overlap", "mates", "adapter", "partial", "short_end")
    adapter_reads <- sum(unlist(cuts[kinds, grep("^reads_", names(cuts)), drop = FALSE]))
  }
  row <- multiqc_row(reads = x$records[["input"]],
                     percent_kept = percent(x$records[["output"]], x$records[["input"]]),
                     percent_adapter = percent(adapter_reads, reads_in))
  general_stats_section("tolp_preprocess_general_stats", "tolp preprocess",
                        preprocess_general_stats_columns, stats::setNames(list(row), sample))
}
