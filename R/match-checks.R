# Argument checks of the matching functions (demultiplexing, counting,
# trimming, alignment). Empty lists and empty strings are left to the
# engine, whose messages say exactly what is wrong.

check_sequences <- function(x, arg) {
  if (!is.character(x) || anyNA(x)) {
    stop_argument(sprintf("`%s` must be a character vector without NA", arg))
  }
  invisible(x)
}

# The operations refuse a negative distance; alignment takes any.
check_max_distance <- function(max_distance) {
  check_scalar(max_distance, "max_distance", integer = TRUE)
  as.integer(max_distance)
}
