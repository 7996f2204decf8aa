# `interleaved = TRUE`: one file holds both mates in turn (R1, R2, R1, ...).
# The engine reads an input path named twice in a row once and deals its
# records to the two mates, and writes an output path named twice through
# one writer, each R1 then its R2; so each path is named twice here and the
# routines see an ordinary pair.
mate_paths <- function(paths, arg, interleaved) {
  check_flag(interleaved, "interleaved")
  if (!interleaved || is.null(paths)) return(paths)
  if (!is.character(paths) || length(paths) != 1L || is.na(paths) || !nzchar(paths)) {
    stop_argument(sprintf(
      "with `interleaved = TRUE`, `%s` must be one path, holding both mates in turn", arg))
  }
  c(paths, paths)
}
