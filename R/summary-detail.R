#' Quality quantiles, N content and sequence figures per read end
#'
#' Reads one FASTQ file, or the two files of a read pair in lock-step, and
#' tabulates for each read end and each position the 10th, 25th, 50th, 75th
#' and 90th percentile of the quality scores and the share of `N` bases.
#' Reads are taken as [tolp_summary()] takes them: reads without bases, or
#' whose quality string is not as long as the sequence, are left out. Scores
#' are counted from 0 to 93 (lower ones count as 0, higher ones as 93); a
#' percentile `p` is the lowest score that at least `p` % of the reads
#' reaching the position do not exceed. The tables do not depend on the
#' thread count. For reads over 1,000 bases, positions are grouped as in
#' [tolp_summary()] (see "Long reads" there): a row's figures are over the
#' bases of its group, and the tables get a `position_end` column.
#'
#' With `sequences = TRUE` the same pass also measures, the way FastQC
#' does:
#'
#' * **Duplication levels.** The distinct sequences among the first 100,000
#'   reads (by read number) are tracked and their occurrences counted
#'   through the whole input; a read longer than 75 bases counts by its
#'   first 50. The share of distinct sequences and of reads at each
#'   duplication level (`"1"` to `"9"`, then `">10"`, `">50"`, `">100"`,
#'   `">500"`, `">1k"`, `">5k"`, `">10k"`) is estimated from them,
#'   allowing for the sequences those first reads missed, and so is the
#'   share of reads that would remain after deduplication.
#' * **Over-represented sequences.** Tracked sequences (counted the same
#'   way) that make up more than 0.1 % of the reads, most frequent first,
#'   with a possible source: the known Illumina adapter or primer (TruSeq
#'   read 1 and read 2 adapters, TruSeq universal adapter, Nextera read 1
#'   and read 2 adapters and transposase sequences, small RNA 3' and 5'
#'   adapters) or poly-A / poly-G run that shares at least 20 bases with
#'   the sequence or its reverse complement (or wholly holds a shorter
#'   sequence).
#' * **Adapter content.** For each position, the share of reads in which a
#'   12-base adapter k-mer starts at or before it: Illumina Universal
#'   (`AGATCGGAAGAG`), Nextera (`CTGTCTCTTATA`), small RNA 3'
#'   (`TGGAATTCTCGG`), poly-A and poly-G. A read counts once per adapter,
#'   at its first match; an `N` breaks a k-mer.
#'
#' @inheritParams tolp_summary
#' @param sequences `TRUE` to add the duplication levels, over-represented
#'   sequences and adapter content of each end.
#' @return A list of data frames named `R1` (and `R2` for pairs), each with
#'   one row per position: `position`, `q10`, `q25`, `q50`, `q75`, `q90`
#'   and `n_fraction`. An end without reads has no rows. With
#'   `sequences = TRUE`, followed for each end by
#'   `duplication_levels_R1` (`level`, `distinct_percent`,
#'   `reads_percent`; no rows without reads), `duplication_totals_R1` (one
#'   row: `tracked_reads`, `distinct_sequences` among them, and
#'   `remaining_percent`, the share of reads left after deduplication),
#'   `overrepresented_sequences_R1` (`sequence`, `count`, `percent` of the
#'   reads, `source`, `NA` when nothing known matches) and
#'   `adapter_content_R1` (`position`, `adapter`, `fraction` of the
#'   reads; for grouped positions, of the reads whose k-mer starts at or
#'   before `position_end`), and the same four for R2.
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
#' figures <- tolp_summary_detail(r1, sequences = TRUE)
#' figures$duplication_totals_R1
#' head(figures$overrepresented_sequences_R1)
#' # Where the Illumina adapter reaches 1 % of the reads, if anywhere.
#' universal <- subset(figures$adapter_content_R1,
#'                     adapter == "Illumina Universal Adapter" & fraction > 0.01)
#' head(universal$position, 1)
tolp_summary_detail <- function(input, phred33 = TRUE, max_reads = NULL,
                                threads = getOption("tolp.threads", 1L), sequences = FALSE) {
  check_paths(input, "input")
  if (length(input) > 2L) stop_argument("`input` must hold one or two paths")
  check_flag(phred33, "phred33")
  if (is.null(max_reads)) {
    max_reads <- 0
  } else {
    check_number(max_reads, "max_reads", min = 1, integer = TRUE)
  }
  check_flag(sequences, "sequences")
  routine <- if (sequences) `_tolp_rcpp_tolp_summary_detail_sequences`
             else `_tolp_rcpp_tolp_summary_detail`
  .Call(routine, input, phred33, as.double(max_reads), check_threads(threads))
}
