#' Concatenate reads into one output
#'
#' Writes every read of the first input, then every read of the second, and
#' so on, to `output`. Inputs and output may be of any format (`.fastq`,
#' `.fastq.gz`, `.fastq.zst`, `.tolp`, `.mem`, chosen by the ending); reads
#' are decoded and written anew, so a `.tolp` or `.mem` output holds blocks
#' of the current `blocksize` option whatever the inputs held. All inputs
#' are opened before the output is created, so a mistyped input leaves an
#' existing output alone. Inputs without any reads create an empty output.
#'
#' @param input Character vector of input paths, read in this order.
#' @param output Output path.
#' @inheritParams tolp_shared_params
#' @return `NULL`, invisibly.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' both <- tempfile(fileext = ".fastq.gz")
#' tolp_concat(c(r1, r2), both)
#' packed <- tempfile(fileext = ".tolp")
#' tolp_concat(both, packed, threads = 2)
#' file.size(c(r1, r2, both, packed))
tolp_concat <- function(input, output, threads = getOption("tolp.threads", 1L)) {
  check_paths(input, "input")
  check_paths(output, "output")
  if (length(output) != 1L) {
    stop_argument("`output` must be a single path")
  }
  invisible(.Call(`_tolp_rcpp_tolp_concat`, input, output, check_threads(threads)))
}
