#' Merge overlapping read pairs
#'
#' Looks for the longest overlap between the end of R1 and the start of R2
#' (reverse-complemented first, as for Illumina pairs), allowing up to
#' `ceiling(L * max_mismatch_rate)` mismatches in an overlap of `L` bases;
#' an `N` in either mate is always a mismatch. Each pair that overlaps
#' becomes one read, named as R1, whose overlapping part is decided base by
#' base:
#'
#' * `"max"`: where the mates agree, their base with the higher quality;
#'   where they differ, the base and quality of the mate with the higher
#'   quality (R1 on a tie).
#' * `"mean"`: the better mate's base and the mean of both qualities
#'   (halves rounded up).
#' * `"r1"`, `"r2"`: always that mate's base and quality.
#'
#' Pairs that do not overlap are counted and, when `output_unmerged` is
#' given, written there unchanged.
#'
#' Every overlap length is tried while the shorter mate has at most 2,048
#' bases. Longer mates (long reads) try every length up to 2,048 and, above
#' it, the lengths where the mates share 12-base seeds, so the search stays
#' near-linear in read length; it may then miss an overlap whose errors leave
#' no seed, or one inside a repeat.
#'
#' @param input Two paths: R1 and R2 (one with `interleaved = TRUE`).
#' @param output_merged Path for the merged reads.
#' @param output_unmerged `NULL`, or two paths (R1, R2) for the pairs that
#'   did not merge (one with `interleaved = TRUE`).
#' @param min_overlap Shortest overlap accepted, at least 1.
#' @param max_mismatch_rate Largest share of mismatching overlap positions,
#'   between 0 and 1.
#' @param consensus_mode How overlap positions are decided, in any case; see
#'   Details.
#' @param include_flanks `TRUE`: the merged read spans the whole fragment
#'   (`len1 + len2 - L` bases); `FALSE`: only the `L` overlapping bases.
#' @param reverse_complement_r2 Whether R2 is reverse-complemented before
#'   the search. Set `FALSE` when R2 is already on R1's strand.
#' @inheritParams tolp_shared_params
#' @return A list of six numbers: `merged_reads`, `unmerged_reads`,
#'   `mean_insert_size`, `sd_insert_size` (population form),
#'   `mean_overlap` and `mean_mismatch_rate`. The last four are `NA`
#'   without merged pairs, and `sd_insert_size` also with just one.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' merged <- tempfile(fileext = ".fastq")
#' stats <- tolp_merge_pairs(c(r1, r2), merged)
#' str(stats)
#' # Keep the pairs that did not merge, and use the mean consensus.
#' unmerged <- tempfile(fileext = c("_R1.fastq", "_R2.fastq"))
#' tolp_merge_pairs(c(r1, r2), merged, unmerged, min_overlap = 20,
#'                  consensus_mode = "mean")$unmerged_reads
tolp_merge_pairs <- function(input, output_merged, output_unmerged = NULL, min_overlap = 10,
                             max_mismatch_rate = 0.1,
                             consensus_mode = c("max", "mean", "r1", "r2"),
                             include_flanks = TRUE, reverse_complement_r2 = TRUE,
                             threads = getOption("tolp.threads", 1L), check_pairs = TRUE,
                             interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output_unmerged <- mate_paths(output_unmerged, "output_unmerged", interleaved)
  check_paths(input, "input")
  if (length(input) != 2L) stop_argument("`input` must hold two paths: R1 and R2")
  check_paths(output_merged, "output_merged")
  if (length(output_merged) != 1L) {
    stop_argument("`output_merged` must be a single path")
  }
  if (is.null(output_unmerged)) {
    output_unmerged <- character()
  } else {
    check_paths(output_unmerged, "output_unmerged")
    if (length(output_unmerged) != 2L) {
      stop_argument("`output_unmerged` must be NULL or two paths: R1 and R2")
    }
  }
  check_scalar(min_overlap, "min_overlap", integer = TRUE)
  check_scalar(max_mismatch_rate, "max_mismatch_rate")
  consensus_mode <- match.arg(tolower(consensus_mode), c("max", "mean", "r1", "r2"))
  check_flag(include_flanks, "include_flanks")
  check_flag(reverse_complement_r2, "reverse_complement_r2")
  check_flag(check_pairs, "check_pairs")
  .Call(`_tolp_rcpp_tolp_merge_pairs_checked`, input, output_merged, output_unmerged,
        as.integer(min_overlap), as.double(max_mismatch_rate), consensus_mode, include_flanks,
        reverse_complement_r2, check_threads(threads), check_pairs)
}
