#' Quality quantiles and N content per position
#'
#' Reads one FASTQ file, or the two files of a read pair in lock-step, and
#' tabulates for each read end and each position the 10th, 25th, 50th, 75th
#' and 90th percentile of the quality scores and the share of `N` bases.
#' Reads are taken as [tolp_summary()] takes them: reads without bases, or
#' whose quality string is not as long as the sequence, are left out. Scores
#' are counted from 0 to 93 (lower ones count as 0, higher ones as 93); a
#' percentile `p` is the lowest score that at least `p` % of the reads
#' reaching the position do not exceed. The tables do not depend on the
#' thread count.
#'
#' @inheritParams tolp_summary
#' @return A list of data frames named `R1` (and `R2` for pairs), each with
#'   one row per position: `position`, `q10`, `q25`, `q50`, `q75`, `q90`
#'   and `n_fraction`. An end without reads has no rows.
#' @seealso [tolp_summary()] with `detail = TRUE` adds these tables to a
#'   summary; [tolp_report()] draws them.
#' @md
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' detail <- tolp_summary_detail(c(r1, r2))
#' head(detail$R1)
#' # Positions where a tenth of the reads score below 20.
#' subset(detail$R2, q10 < 20)$position
tolp_summary_detail <- function(input, phred33 = TRUE, max_reads = NULL,
                                threads = getOption("tolp.threads", 1L)) {
  check_paths(input, "input")
  if (length(input) > 2L) stop("`input` must hold one or two paths", call. = FALSE)
  check_flag(phred33, "phred33")
  if (is.null(max_reads)) {
    max_reads <- 0
  } else {
    check_number(max_reads, "max_reads", min = 1, integer = TRUE)
  }
  .Call(`_tolp_rcpp_tolp_summary_detail`, input, phred33, as.double(max_reads),
        check_threads(threads))
}
