#' Run your own R function over blocks of reads
#'
#' Reads the inputs in lock-step blocks of `tolp_options()$blocksize` reads
#' and calls `fun(reads, positions)` once per block, in block order:
#' `reads` is a list with one data frame per input (`read1`, `read2`, ...),
#' each with character columns `name`, `seq` and `qual`; `positions` holds
#' the 0-based position of each row in its file. `fun` returns `NULL` (write
#' nothing) or a named list whose names are output paths and whose elements
#' are data frames with columns `name`, `seq` and `qual` (more columns are
#' ignored; `NULL` elements are skipped). A name, sequence or quality may
#' not contain a newline or a carriage return, and each quality is as long
#' as its sequence and made of the characters `!` to `~`. The format of each output follows
#' its ending, as for [tolp_convert()], and reads are written in the order
#' returned, block after block.
#'
#' `fun` always runs on R's main thread, one block at a time, so it may keep
#' state between calls. With `threads > 1`, reading, encoding and writing
#' run on other threads while `fun` works.
#'
#' `fun` may read the run's `.mem` inputs, but a `.mem` key that the run
#' reads or writes is in use while the run lasts: removing it, writing to
#' it, or reading a key that the run writes fails with an R error that `fun`
#' can catch. Uncaught, it ends the run, whose outputs are then removed.
#'
#' With `as = "ShortReadQ"` or `as = "QualityScaledDNAStringSet"`, `reads`
#' holds one object of that class per input instead, converted as by
#' [tolp_read_fastq()] (so a read with a letter a `DNAStringSet` cannot
#' store ends the run with an error), and each element `fun` returns may be
#' a `ShortReadQ`, a `QualityScaledDNAStringSet` (names are the headers) or
#' a data frame (columns `seq` and `qual`, or `sequence` and `quality`).
#'
#' @inheritParams tolp_convert
#' @param fun A function of two arguments, `reads` and `positions`.
#' @param as The class of each input's block handed to `fun`:
#'   `"data.frame"`, `"ShortReadQ"` (package ShortRead) or
#'   `"QualityScaledDNAStringSet"` (package Biostrings).
#' @param max_reads Number of leading reads to process; `NULL` for all.
#' @return `NULL`, invisibly.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' with_n <- tempfile(fileext = ".fastq")
#' without_n <- tempfile(fileext = ".fastq.gz")
#' split_on_n <- function(reads, positions) {
#'   r <- reads$read1
#'   has_n <- grepl("N", r$seq, fixed = TRUE)
#'   stats::setNames(list(r[has_n, ], r[!has_n, ]), c(with_n, without_n))
#' }
#' tolp_run_r(r1, split_on_n)
#' length(readLines(with_n)) / 4
#'
#' if (requireNamespace("ShortRead", quietly = TRUE)) {
#'   trimmed <- tempfile(fileext = ".fastq.gz")
#'   first_50 <- function(reads, positions) {
#'     stats::setNames(list(ShortRead::narrow(reads$read1, end = 50)), trimmed)
#'   }
#'   tolp_run_r(r1, first_50, as = "ShortReadQ")
#'   unique(ShortRead::width(tolp_read_fastq(trimmed, as = "ShortReadQ")))
#' }
tolp_run_r <- function(input, fun, max_reads = NULL, threads = getOption("tolp.threads", 1L),
                       as = c("data.frame", "ShortReadQ", "QualityScaledDNAStringSet"),
                       interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  check_paths(input, "input")
  if (!is.function(fun)) stop_argument("`fun` must be a function")
  as <- match.arg(as)
  if (as != "data.frame") {
    check_class_package(as)
    fun <- block_function_over(fun, as)
  }
  if (is.null(max_reads)) {
    max_reads <- 0
  } else {
    check_number(max_reads, "max_reads", min = 1, integer = TRUE)
  }
  invisible(.Call(`_tolp_rcpp_tolp_run_r`, input, fun, as.double(max_reads),
                  check_threads(threads)))
}
