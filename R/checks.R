# Argument checks shared by the exported functions. Each stops with a
# message that names the argument, before any file is touched.

# Stops with a refused argument: "tolp_argument_error" in front of the
# classes of stop()'s own condition, as the engine puts it in front of its
# own for the arguments it refuses (?tolp_conditions). No call, as with
# `call. = FALSE`: the message names the argument.
stop_argument <- function(message) {
  stop(structure(class = c("tolp_argument_error", "simpleError", "error", "condition"),
                 list(message = message, call = NULL)))
}

check_paths <- function(x, arg, min_length = 1L) {
  if (!is.character(x) || length(x) < min_length || anyNA(x) || any(!nzchar(x))) {
    stop_argument(sprintf("`%s` must be a character vector of %d or more non-empty paths",
                          arg, min_length))
  }
  invisible(x)
}

# A single number, whole and within R's integers when `integer`. Used where
# the operation checks the range itself, so that the range and its message
# live in one place for R, the C-callables and the command line.
check_scalar <- function(x, arg, integer = FALSE) {
  ok <- is.numeric(x) && length(x) == 1L && !is.na(x) &&
    (!integer || (x == trunc(x) && abs(x) <= .Machine$integer.max))
  if (!ok) {
    stop_argument(sprintf("`%s` must be %s", arg, if (integer) "a whole number" else "a number"))
  }
  invisible(x)
}

check_number <- function(x, arg, min = -Inf, max = Inf, integer = FALSE) {
  ok <- is.numeric(x) && length(x) == 1L && !is.na(x) && x >= min && x <= max &&
    (!integer || x == trunc(x))
  if (!ok) {
    what <- if (integer) "a whole number" else "a number"
    range <- if (is.finite(min) && is.finite(max)) sprintf(" between %s and %s", min, max)
             else if (is.finite(min)) sprintf(" >= %s", min) else ""
    stop_argument(sprintf("`%s` must be %s%s", arg, what, range))
  }
  invisible(x)
}

# Any positive whole number is accepted; the engines cap it at the
# processor count, and the cap here only keeps it an integer.
check_threads <- function(threads) {
  check_number(threads, "threads", min = 1, integer = TRUE)
  as.integer(min(threads, .Machine$integer.max))
}

check_flag <- function(x, arg) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    stop_argument(sprintf("`%s` must be TRUE or FALSE", arg))
  }
  invisible(x)
}

#' Arguments shared by tolp's functions
#'
#' @param threads Number of threads; 1 runs on the calling thread. The
#'   default is `getOption("tolp.threads", 1)`, so
#'   `options(tolp.threads = 8)` changes it for the session. A number above
#'   the number of processors is capped at that number. Outputs and results
#'   are the same for any number.
#' @param check_pairs With two or more inputs read as mates (R1, R2, ...),
#'   whether to check that they are in step: at every record the read names
#'   must agree once a trailing `/1` or `/2` and the comment (everything
#'   from the first space or tab on) are left out, so `r7/1` and `r7/2`
#'   agree, as do Casava's `M1:5:FC:1:1101:10:20 1:N:0:ACGT` and
#'   `M1:5:FC:1:1101:10:20 2:N:0:ACGT`; and every input must hold the same
#'   number of records. The first record out of step fails the call with a
#'   `tolp_format_error` (see [tolp_conditions]) whose message names both
#'   files, the record and both names, and the call's outputs are removed.
#'   `FALSE` pairs reads by position only: inputs of different lengths then
#'   give a warning and the records past the shortest one are left out. No
#'   effect with one input.
#' @param interleaved Whether one file holds both mates in turn
#'   (interleaved FASTQ: each R1 record followed by its R2). `TRUE` takes
#'   `input` as one path read as R1 and R2, and every output given per mate
#'   as one path that gets both mates the same way. It is the same as naming
#'   each path twice (`c(path, path)`): the engine reads an input named twice
#'   in a row once and deals its records to the mates in turn. An odd number
#'   of records fails the call with a `tolp_format_error` saying that the
#'   last record has no mate; names are checked as for two files
#'   (`check_pairs`).
#' @name tolp_shared_params
#' @keywords internal
NULL

# Default thread count: the "tolp.threads" option, else 1. Exported
# functions spell this out in their signatures, where users see it.
default_threads <- function() {
  getOption("tolp.threads", 1L)
}
