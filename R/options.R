.tolp_option_names <- c("blocksize", "tolp_compress_level", "zstd_compress_level",
                        "gzip_compress_level", "quality_encoding")

# The engine keeps the quality encoding as a code; R shows its name.
.tolp_quality_encodings <- c(auto = 0L, phred33 = 33L, phred64 = 64L)

quality_encoding_code <- function(value) {
  if (!is.character(value) || length(value) != 1L || is.na(value) ||
      !value %in% names(.tolp_quality_encodings)) {
    stop_argument('`quality_encoding` must be "auto", "phred33" or "phred64"')
  }
  .tolp_quality_encodings[[value]]
}

quality_encoding_name <- function(code) {
  names(.tolp_quality_encodings)[match(code, .tolp_quality_encodings)]
}

# Reads or sets one option through the engine's store, in R's terms.
tolp_option <- function(name, value) {
  encoding <- identical(name, "quality_encoding")
  set <- !missing(value)
  if (set && !encoding) check_number(value, name, integer = TRUE)
  code <- if (!set) 0L else if (encoding) quality_encoding_code(value) else as.integer(value)
  old <- .Call(`_tolp_rcpp_tolp_options`, name, code, set)
  if (encoding) quality_encoding_name(old) else old
}

#' Read or change tolp's process-wide options
#'
#' Five options steer every later run in this R session. Four integers:
#' `blocksize` (reads per block, 1 to 65535, default 65535),
#' `tolp_compress_level` (Zstandard level of `.tolp` and `.mem` blocks,
#' 1 to 22, default 3), `zstd_compress_level` (level of `.zst` FASTQ output,
#' 1 to 22, default 3) and `gzip_compress_level` (level of `.gz` FASTQ and of
#' `.bam` output, 1 to 9, default 6). `.gz` output is BGZF, the blocked gzip that bgzip and
#' htslib write: any gzip reader decodes it, and `samtools fqidx` can index it.
#'
#' And `quality_encoding`, how the qualities of FASTQ text inputs (plain,
#' gzip, Zstandard, pipes) are read: `"auto"` (the default) finds out from
#' the first 10000 records of a file (of a pipe or standard input, from the
#' first block, since a pipe is never read ahead of what a run asks for),
#' `"phred33"` keeps the bytes as they are,
#' `"phred64"` reads every input as Phred+64. Reads always hold Phred+33
#' qualities: a Phred+64 input is converted as it is read (31 is taken
#' from every quality character). `"auto"` takes an input as Phred+64 only
#' when its first records hold no quality character below `;` and at least
#' one above `K`: a Phred+33 file stays Phred+33 even when its first reads
#' are all of high quality, and a file too short to tell stays Phred+33.
#' Solexa+64 is read as Phred+64, as ShortRead does; its scores below 0
#' (`;` to `?`) become 0. A quality character below `;` in an input read as
#' Phred+64 (a file that changes encoding after its first records, or a
#' Phred+33 file given as `"phred64"`) fails the call naming the file and
#' the line. FASTA, `.tolp` and `.mem` inputs are read as they are.
#'
#' A block also holds at most 20 million bases of each input: when the first
#' reads of a run hold more within `blocksize` reads, the whole run reads in
#' blocks of as many reads as fit (at least one), so its memory is bounded by
#' that, not by the longest read, and its outputs are those of a run given
#' that block size. Reads of up to 300 bases always keep `blocksize`. A
#' concatenation takes the bound from its first input that has reads.
#'
#' @param ... Options to set, as `name = value`. With none, nothing changes.
#' @return With no arguments, a named list of all five current values. When
#'   setting, the values from before the call, invisibly, so that they can be
#'   restored with `do.call(tolp_options, old)`.
#' @export
#' @examples
#' tolp_options()
#' old <- tolp_options(blocksize = 1000, gzip_compress_level = 1)
#' tolp_options()$blocksize
#' do.call(tolp_options, old)
#' old <- tolp_options(quality_encoding = "phred64")
#' do.call(tolp_options, old)
tolp_options <- function(...) {
  values <- list(...)
  if (length(values) == 0L) {
    return(stats::setNames(lapply(.tolp_option_names, tolp_option), .tolp_option_names))
  }
  keys <- names(values)
  if (is.null(keys) || any(!nzchar(keys))) {
    stop_argument("options must be given as name = value")
  }
  old <- list()
  for (key in keys) {
    old[[key]] <- tolp_option(key, values[[key]])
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
