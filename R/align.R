#' Match query sequences against target sequences
#'
#' Looks for `query[i]` in `target[i]`, element by element, with the same
#' Hamming (substitutions only) or Levenshtein (edit distance) matching that
#' the read operations use. `boundary` says where the query may lie:
#' `"global"` covers the whole target, `"starts"` a prefix of it,
#' `"contains"` any part of it. Hamming matching with `"contains"` reports
#' the leftmost exact occurrence, else the leftmost one with the fewest
#' substitutions.
#'
#' @param query,target Character vectors of the same length.
#' @param max_distance Largest distance accepted as a match;
#'   `.Machine$integer.max` means no limit and a negative value matches
#'   nothing.
#' @param wildcard A single character that matches any character on either
#'   side (for example `"N"`), or `""` for none.
#' @param boundary One of `"global"`, `"starts"` or `"contains"`.
#' @param distance_metric `"hamming"` (or `"hm"`) or `"levenshtein"` (or
#'   `"lv"`).
#' @return A data frame with one row per element and integer columns `start`
#'   and `end` (0-based positions in the target of the first and last matched
#'   character) and `distance`. Without a match the row is `0, 0,
#'   2147483647`: test `distance`, not the positions.
#' @export
#' @examples
#' tolp_align("ACG", "TTACGTT", boundary = "contains")
#' tolp_align(c("ACGT", "ACGT"), c("ACGA", "AGT"), max_distance = 1,
#'            distance_metric = "levenshtein")
#' # The first 8 bases of the sample's read 1 against a known barcode.
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' starts <- substr(readLines(r1, n = 40)[seq(2, 40, by = 4)], 1, 8)
#' tolp_align(rep("TAGCTAGC", length(starts)), starts, max_distance = 1)
tolp_align <- function(query, target, max_distance = 0, wildcard = "",
                       boundary = c("global", "starts", "contains"),
                       distance_metric = c("hamming", "levenshtein", "hm", "lv")) {
  check_sequences(query, "query")
  check_sequences(target, "target")
  if (length(query) != length(target)) {
    stop_argument("`query` and `target` must have the same length")
  }
  if (!is.character(wildcard) || length(wildcard) != 1L || is.na(wildcard) ||
      nchar(wildcard, type = "bytes") > 1L) {
    stop_argument("`wildcard` must be a single character or \"\"")
  }
  boundary <- match.arg(boundary)
  distance_metric <- match.arg(distance_metric)
  .Call(`_tolp_rcpp_tolp_align`, query, target,
        check_max_distance(max_distance), wildcard, boundary,
        distance_metric)
}
