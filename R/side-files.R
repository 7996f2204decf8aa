# Side files: what a call writes from its results after its reads (the JSON
# report and MultiQC file of tolp_preprocess(), the page of tolp_report()).
# They are outputs of the call like its reads and go through the engine's
# own checks and files (src/engine/side_files.h): none may be an input or
# another output of the call, each is written under a temporary name and
# renamed once all are complete, and a failure to write one is a
# `tolp_write_error` (or `tolp_open_error`) with its `path` that fails the
# whole call, whose read outputs are removed.

# Before anything runs: refuses a side file that is one of `input` or the
# file of one of `outputs` (a named list: the paths of each argument).
# `side` names each side file by its argument.
check_side_files <- function(input, outputs, side) {
  outputs <- lapply(outputs, as.character)
  invisible(.Call(`_tolp_rcpp_tolp_check_side_files`, as.character(input), outputs, side))
}

# Writes each element of `contents` (a raw vector, or text written as its
# UTF-8 bytes) to the path at the same place; all files or none.
write_side_files <- function(paths, contents) {
  bytes <- lapply(contents, function(x) if (is.raw(x)) x else charToRaw(enc2utf8(x)))
  invisible(.Call(`_tolp_rcpp_tolp_write_side_files`, as.character(paths), bytes))
}

# Evaluates `write` after a run that wrote `outputs` and returns its value;
# when it fails or is interrupted, the outputs are removed before the
# condition goes on, so the call fails as a whole.
removing_outputs_on_failure <- function(outputs, write) {
  done <- FALSE
  on.exit(if (!done) .Call(`_tolp_rcpp_tolp_remove_outputs`, as.character(outputs)))
  value <- write
  done <- TRUE
  value
}
