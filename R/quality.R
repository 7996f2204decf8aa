#' Keep reads with good enough quality
#'
#' Copies input `i` to output `i`, keeping the reads at one position of all
#' inputs (a read pair, for example) only when every one of them passes: at
#' most `max_low_q_bases` bases score below `low_q_threshold`, and the mean
#' score is at least `min_mean_quality`. One failing mate drops the whole
#' pair, so paired outputs stay in step. Reads with an empty quality string
#' never pass. Scores are Phred+33.
#'
#' @inheritParams tolp_convert
#' @inheritParams tolp_shared_params
#' @param min_mean_quality Smallest mean score a read may have.
#' @param max_low_q_bases Largest number of low-scoring bases a read may have.
#' @param low_q_threshold Scores below this count as low; a score equal to
#'   it does not.
#' @return Invisibly, a [tolp_counts] object: the records read, kept and
#'   dropped, and the reads written to each output.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' out <- tempfile(fileext = c("_R1.fastq", "_R2.fastq"))
#' tolp_quality_filter(c(r1, r2), out, low_q_threshold = 25)
#' length(readLines(out[1])) / 4
#' counts <- tolp_quality_filter(c(r1, r2), out, low_q_threshold = 25)
#' counts
tolp_quality_filter <- function(input, output, min_mean_quality = 20, max_low_q_bases = 10,
                                low_q_threshold = 15, threads = getOption("tolp.threads", 1L),
                                check_pairs = TRUE, interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output <- mate_paths(output, "output", interleaved)
  check_paths(input, "input")
  check_paths(output, "output")
  check_scalar(min_mean_quality, "min_mean_quality")
  check_scalar(max_low_q_bases, "max_low_q_bases", integer = TRUE)
  check_scalar(low_q_threshold, "low_q_threshold", integer = TRUE)
  check_flag(check_pairs, "check_pairs")
  records <- .Call(`_tolp_rcpp_tolp_quality_filter_checked`, input, output,
                   as.double(min_mean_quality), as.integer(max_low_q_bases),
                   as.integer(low_q_threshold), check_threads(threads), check_pairs)
  paths <- rbind(output, NA_character_)
  invisible(new_tolp_counts("tolp_quality_filter", records, paths))
}
