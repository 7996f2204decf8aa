# The result of operations that route whole records (one read per input)
# to labelled outputs: how many records each label got, and which files
# received them.
new_tolp_counts <- function(operation, records, paths) {
  labels <- names(records)
  records <- unname(as.numeric(records))
  mates <- ncol(paths)
  outputs <- data.frame(label = rep(labels, each = mates),
                        mate = rep(seq_len(mates), times = length(labels)),
                        output = as.vector(t(paths)),
                        reads = rep(records, each = mates),
                        stringsAsFactors = FALSE)
  structure(list(operation = operation, records_in = sum(records),
                 records = data.frame(label = labels, records = records,
                                      stringsAsFactors = FALSE),
                 outputs = outputs[!is.na(outputs$output), , drop = FALSE]),
            class = "tolp_counts")
}

#' Counts of a filtering or demultiplexing run
#'
#' [tolp_quality_filter()] and [tolp_demux()] return (invisibly) an object
#' of class `tolp_counts`: `records_in`, the number of records read (a
#' record is one read of every input, a read pair for paired files);
#' `records`, a data frame with the records per label (`kept` and `dropped`
#' for the filter; every barcode, `NO_MATCH` and `MULTI_MATCH` for
#' demultiplexing); and `outputs`, a data frame with one row per output file
#' (`label`, `mate`, `output`, `reads`).
#'
#' @param x A `tolp_counts` object.
#' @param ... Unused.
#' @return `format()` the lines that `print()` shows; `as.data.frame()` the
#'   `outputs` table.
#' @name tolp_counts
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' kept <- tolp_quality_filter(r1, tempfile(fileext = ".fastq"), min_mean_quality = 30)
#' kept
#' as.data.frame(kept)
NULL

#' @rdname tolp_counts
#' @export
format.tolp_counts <- function(x, ...) {
  share <- function(n) {
    if (x$records_in == 0) return("-")
    sprintf("%.1f%%", 100 * n / x$records_in)
  }
  rows <- x$records
  width <- max(nchar(rows$label), 5)
  counts <- vapply(rows$records, format_count, "")
  count_width <- max(nchar(counts), 7)
  c(sprintf("%s: %s records in", x$operation, format_count(x$records_in)),
    sprintf("  %-*s %*s %7s", width, "label", count_width, "records", "share"),
    sprintf("  %-*s %*s %7s", width, rows$label, count_width, counts,
            vapply(rows$records, share, "")))
}

#' @rdname tolp_counts
#' @export
print.tolp_counts <- function(x, ...) {
  writeLines(format(x))
  invisible(x)
}

#' @rdname tolp_counts
#' @param row.names,optional Unused; for the generic.
#' @export
as.data.frame.tolp_counts <- function(x, row.names = NULL, optional = FALSE, ...) {
  outputs <- x$outputs
  rownames(outputs) <- NULL
  outputs
}
