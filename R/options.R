.tolp_option_names <- c("blocksize", "tolp_compress_level", "zstd_compress_level",
                        "gzip_compress_level")

#' Read or change tolp's process-wide options
#'
#' Four integers steer every later run in this R session:
#' `blocksize` (reads per block, 1 to 65535, default 65535),
#' `tolp_compress_level` (Zstandard level of `.tolp` and `.mem` blocks,
#' 1 to 22, default 3), `zstd_compress_level` (level of `.zst` FASTQ output,
#' 1 to 22, default 3) and `gzip_compress_level` (level of `.gz` FASTQ and of
#' `.bam` output, 1 to 9, default 6). `.gz` output is BGZF, the blocked gzip that bgzip and
#' htslib write: any gzip reader decodes it, and `samtools fqidx` can index it.
#'
#' A block also holds at most 20 million bases of each input: when the first
#' reads of a run hold more within `blocksize` reads, the whole run reads in
#' blocks of as many reads as fit (at least one), so its memory is bounded by
#' that, not by the longest read, and its outputs are those of a run given
#' that block size. Reads of up to 300 bases always keep `blocksize`. A
#' concatenation takes the bound from its first input that has reads.
#'
#' @param ... Options to set, as `name = value`. With none, nothing changes.
#' @return With no arguments, a named list of all four current values. When
#'   setting, the values from before the call, invisibly, so that they can be
#'   restored with `do.call(tolp_options, old)`.
#' @export
#' @examples
#' tolp_options()
#' old <- tolp_options(blocksize = 1000, gzip_compress_level = 1)
#' tolp_options()$blocksize
#' do.call(tolp_options, old)
tolp_options <- function(...) {
  values <- list(...)
  if (length(values) == 0L) {
    return(stats::setNames(lapply(.tolp_option_names, function(name) {
      .Call(`_tolp_rcpp_tolp_options`, name, 0L, FALSE)
    }), .tolp_option_names))
  }
  keys <- names(values)
  if (is.null(keys) || any(!nzchar(keys))) {
    stop_argument("options must be given as name = value")
  }
  old <- list()
  for (key in keys) {
    value <- values[[key]]
    check_number(value, key, integer = TRUE)
    old[[key]] <- .Call(`_tolp_rcpp_tolp_options`, key, as.integer(value), TRUE)
  }
  invisible(old)
}

#' Whether named pipes can be used as paths
#'
#' Paths ending in `.fifo` name named pipes. This build does not support
#' them, and refuses such paths with a clear error.
#'
#' @return `TRUE` or `FALSE`.
#' @export
#' @examples
#' tolp_fifo_supported()
tolp_fifo_supported <- function() {
  .Call(`_tolp_tolp_fifo_supported`)
}
