# Argument checks of the matching functions (demultiplexing, counting,
# trimming, alignment). Empty lists and empty strings are left to the
# engine, whose messages say exactly what is wrong.

check_sequences <- function(x, arg) {
  if (!is.character(x) || anyNA(x)) {
    stop(sprintf("`%s` must be a character vector without NA", arg), call. = FALSE)
  }
  invisible(x)
}

check_max_distance <- function(max_distance, min = 0) {
  check_number(max_distance, "max_distance", min = min, max = .Machine$integer.max,
               integer = TRUE)
  as.integer(max_distance)
}
