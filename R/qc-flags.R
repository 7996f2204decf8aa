#' FastQC's warn and fail limits
#'
#' The limits [tolp_qc_flags()] grades a summary's modules by: by default
#' those of FastQC 0.11.9, or those of a FastQC limits file, so a lab's
#' FastQC configuration applies unchanged. Every row is one measure; the
#' module "Per base sequence quality" has two (the lowest median and the
#' lowest lower quartile of the scores at a position) and takes the worse
#' of their statuses.
#'
#' A value fails when it crosses `fail` and otherwise warns when it crosses
#' `warn`, crossing as `comparison` says: `<` below the limit, `>` above
#' it, `<=` at or below it (the most common mean quality of a read, which
#' FastQC warns about at 27 itself). The rule of "Sequence Length
#' Distribution" does not read its limits, as in FastQC: it warns when the
#' reads differ in length and fails when a read has no bases. A module
#' whose rows have `ignore = TRUE` is left out of the flags.
#'
#' A FastQC limits file has one limit a line: a name (the `name` column),
#' `warn`, `error` (the fail limit) or `ignore`, and a number, separated by
#' white space (`ignore` takes `quality_base` for both measures of the
#' per-base quality, and a number other than 0 to ignore the module); blank
#' lines and lines starting with `#` are skipped, FastQC's `kmer` lines are
#' accepted and unused. Limits the file does not name keep their defaults.
#'
#' @param file `NULL` for FastQC's defaults, or the path of a FastQC limits
#'   file (as `fastqc --limits` takes it).
#' @return A data frame, one row per measure: `module` (FastQC's name),
#'   `name` (FastQC's name of the limit), `measure` (what is compared),
#'   `comparison`, `warn`, `fail` and `ignore`. A file that cannot be read
#'   fails with a `tolp_open_error`, a line that is not a limit with a
#'   `tolp_format_error` naming the file and the line (see
#'   [tolp_conditions]).
#' @seealso [tolp_qc_flags()]
#' @md
#' @export
#' @examples
#' limits <- tolp_qc_limits()
#' limits[, c("module", "name", "warn", "fail")]
#' # A lab's FastQC limits file: stricter about duplication, no adapter module.
#' file <- tempfile(fileext = ".txt")
#' writeLines(c("duplication warn 80", "duplication error 60", "adapter ignore 1"), file)
#' subset(tolp_qc_limits(file), name %in% c("duplication", "adapter"))
tolp_qc_limits <- function(file = NULL) {
  if (!is.null(file)) check_paths(file, "file")
  if (length(file) > 1L) stop_argument("`file` must be one path or NULL")
  .Call(`_tolp_rcpp_tolp_qc_limits`, file)
}

#' Pass, warn and fail flags of FastQC's modules
#'
#' Grades each read end of a summary as FastQC 0.11.9 grades its modules,
#' by the limits of [tolp_qc_limits()]. Each module reduces the end's
#' tables to one value:
#'
#' | module | value |
#' | --- | --- |
#' | Per base sequence quality | lowest median of the scores at a position, or the lowest lower quartile when that is worse |
#' | Per tile sequence quality | largest difference (either way) of a tile's mean score from the mean of all tiles at a position |
#' | Per sequence quality scores | most common mean score of a read (rounded down; the lowest of equally common ones) |
#' | Per base sequence content | largest difference between A and T or between G and C at a position, in % of the A, C, G and T there |
#' | Per sequence GC content | sum of the differences between the reads at each GC percentage and FastQC's fitted normal distribution, in % of the reads |
#' | Per base N content | largest share of N at a position (%) |
#' | Sequence Length Distribution | number of read lengths |
#' | Sequence Duplication Levels | share of the reads that would remain after deduplication (%) |
#' | Overrepresented sequences | largest share of the reads held by one sequence (%; 0 when none is over-represented) |
#' | Adapter Content | largest share of reads with one adapter by a position (%) |
#'
#' As in FastQC, the modules per position judge FastQC's groups of
#' positions: for reads over 75 bases, positions from 10 on are taken in
#' groups (of 5 for 150-base reads), a group's value is the mean of its
#' positions' (for base content and N, the shares of all its bases), and
#' adapter positions end where the last k-mer can start. So one poor
#' position of a 150-base read counts for a fifth.
#'
#' A module whose table the summary lacks, or whose table has no rows, has
#' the status `"no data"` and the value `NA`: the quality quantiles, the
#' per-sequence quality and GC, the tiles, duplication, over-represented
#' sequences and adapters need `tolp_summary(detail = TRUE)`; an end
#' without reads has no data in any module, and reads whose names carry no
#' Illumina tile none for the tiles.
#'
#' @param x A [tolp_summary()] result.
#' @param limits The limits, as [tolp_qc_limits()] returns them: columns
#'   `name`, `warn`, `fail` and `ignore` (the others are not read), one row
#'   for each of its names.
#' @return A data frame, one row per read end and module that `limits` does
#'   not ignore, in FastQC's order: `end` (`"R1"`, `"R2"`), `module`,
#'   `value` and `status` (`"pass"`, `"warn"`, `"fail"` or `"no data"`).
#' @seealso [tolp_report()] shows the flags.
#' @md
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' qc <- tolp_summary(c(r1, r2), detail = TRUE)
#' tolp_qc_flags(qc)
#' # Stricter about N: warn above 0.5 %.
#' limits <- tolp_qc_limits()
#' limits$warn[limits$name == "n_content"] <- 0.5
#' subset(tolp_qc_flags(qc, limits), module == "Per base N content")
tolp_qc_flags <- function(x, limits = tolp_qc_limits()) {
  if (!inherits(x, "tolp_summary")) stop_argument("`x` must be a tolp_summary() result")
  check_qc_limits_frame(limits)
  ends <- summary_ends(x)
  inputs <- stats::setNames(lapply(ends, function(end) qc_end_input(x, end)), ends)
  .Call(`_tolp_rcpp_tolp_qc_flags`, inputs, limits)
}

check_qc_limits_frame <- function(limits) {
  ok <- is.data.frame(limits) && all(c("name", "warn", "fail", "ignore") %in% names(limits)) &&
    is.character(limits$name) && !anyNA(limits$name) && is.numeric(limits$warn) &&
    is.numeric(limits$fail) && is.logical(limits$ignore) && !anyNA(limits$ignore)
  if (!ok) {
    stop_argument(paste("`limits` must be a data frame as tolp_qc_limits() returns: character",
                        "`name`, numeric `warn` and `fail`, TRUE or FALSE `ignore`"))
  }
  invisible(limits)
}

# The columns of one end's tables that the modules read (src/ops/qc_flags.h),
# NULL for a table the summary lacks.
qc_end_input <- function(x, end) {
  table <- function(kind) x[[paste0(kind, "_", end)]]
  quantiles <- table("per_base_quality_quantiles")
  content <- table("per_base_content")
  lengths <- table("length_distribution")
  per_sequence <- table("per_sequence_quality")
  gc <- table("per_sequence_gc")
  totals <- table("duplication_totals")
  tiles <- table("per_tile_quality")
  adapters <- table("adapter_content")
  list(reads = table("basic_stats")$total_sequences,
       quality_position = quantiles$position, quality_lower = quantiles$q25,
       quality_median = quantiles$q50,
       tile_tile = as.character(tiles$tile), tile_position = tiles$position,
       tile_deviation = tiles$deviation,
       sequence_quality_key = per_sequence$quality, sequence_quality_count = per_sequence$count,
       content_position = content$position, content_base = content$base,
       content_count = content$count,
       gc_count = gc$count, gc_theoretical = gc$theoretical,
       length_key = lengths$length, length_count = lengths$count,
       remaining_percent = if (!is.null(totals)) totals$remaining_percent[1],
       overrepresented_percent = table("overrepresented_sequences")$percent,
       adapter_name = adapters$adapter, adapter_position = adapters$position,
       adapter_fraction = adapters$fraction)
}
