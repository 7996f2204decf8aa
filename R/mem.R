#' List the keys of the in-memory read store
#'
#' Any output path ending in `.mem` is not a file but a key of a store that
#' lives in memory for the rest of the R session. Reads written there are
#' kept in the same compressed blocks as a `.tolp` file; writing to a key
#' again appends to it. Any operation can read a key back as an input.
#'
#' @return A data frame with one row per key, in no particular order, and
#'   the columns `mem_key` (character) and `n_reads` (numeric, the number of
#'   reads stored under the key).
#' @seealso [tolp_mem_remove()] to free a key.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' tolp_convert(r1, "sample.mem")
#' tolp_mem_list()
#' tolp_mem_remove("sample.mem")
tolp_mem_list <- function() {
  .Call(`_tolp_rcpp_tolp_mem_list`)
}

#' Remove keys from the in-memory read store
#'
#' Frees the reads stored under each key. Removing a key that does not
#' exist is not an error. A key that a running job reads or writes, such as
#' the input of the [tolp_run_r()] call whose function is running, cannot be
#' removed: that is an error, and the keys before it in `key` are removed.
#'
#' @param key Character vector of keys, such as `"reads.mem"`.
#' @return A logical vector, one element per key: `TRUE` when the key was
#'   present and has been removed, `FALSE` when it was absent.
#' @seealso [tolp_mem_list()]
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' tolp_convert(r1, "r1.mem")
#' tolp_mem_remove(c("r1.mem", "absent.mem"))
tolp_mem_remove <- function(key) {
  check_paths(key, "key")
  vapply(key, function(k) .Call(`_tolp_rcpp_tolp_mem_remove`, k), logical(1), USE.NAMES = FALSE)
}
