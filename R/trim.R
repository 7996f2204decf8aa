#' Trim an adapter from the start of the first read
#'
#' Tries the adapters in order against the very start of the first input's
#' read, with up to `max_distance` substitutions (no insertions or
#' deletions), and cuts the first one that matches, together with its
#' qualities. The other inputs' reads are passed on unchanged; input `i` is
#' written to `output[i]`, in input order. With `discard_untrimmed`,
#' positions where no adapter matched are dropped from every output. This
#' cuts what sits at the 5' end (an inline barcode or primer); to remove a
#' sequencing adapter from the 3' end, use [tolp_preprocess()].
#'
#' @inheritParams tolp_convert
#' @param adapters Character vector of adapters (non-empty strings), tried
#'   in this order.
#' @param max_distance Number of substitutions allowed between an adapter
#'   and the read's start.
#' @param discard_untrimmed Whether to drop positions without an adapter.
#' @return A data frame with columns `adapter` (the adapter used, or
#'   `"NO_ADAPTER"`) and `count` (positions with that label, discarded ones
#'   included). Rows are ordered by count, largest first, then by label.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' out <- tempfile(fileext = c("_R1.fastq", "_R2.fastq"))
#' # Read 1 of the sample starts with an inline barcode: cut the first four
#' # kinds, and keep only the pairs that had one of them.
#' tolp_trim_adapters(c(r1, r2), out, c("AACCGGTT", "ACACGTGT", "AGAGTCTC", "ATATCGCG"),
#'                    discard_untrimmed = TRUE)
#' readLines(out[1], n = 2)
tolp_trim_adapters <- function(input, output, adapters, max_distance = 0,
                               discard_untrimmed = FALSE, threads = getOption("tolp.threads", 1L),
                               interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output <- mate_paths(output, "output", interleaved)
  check_paths(input, "input")
  check_paths(output, "output")
  check_sequences(adapters, "adapters")
  check_flag(discard_untrimmed, "discard_untrimmed")
  .Call(`_tolp_rcpp_tolp_trim_adapters`, input, output, adapters,
        check_max_distance(max_distance), discard_untrimmed, check_threads(threads))
}
