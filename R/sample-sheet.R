#' Read and check a sample sheet for demultiplexing
#'
#' Reads the samples of a demultiplexing run, with the indexes that identify
#' their reads, and checks everything in them before any read is touched.
#' A sheet has a sample column (`sample` or `sample_id`) and one or more
#' index columns: `i7` (or `index`), `i5` (or `index2`), and the inline
#' barcodes at the start of R1 and R2, `barcode1` and `barcode2`. Column
#' names are matched in any letter case; other columns are ignored.
#'
#' A file is CSV, or TSV when its header line holds a tab. Blank lines and
#' lines starting with `#` are skipped, CR LF line ends are accepted, and
#' fields are trimmed of surrounding spaces and of one pair of enclosing
#' double quotes (as [write.csv()] writes them); a separator inside quotes
#' is not supported. An Illumina sample sheet (version 1, with `[Header]`,
#' `[Reads]`, `[Data]` sections) is read from its `[Data]` section: the
#' header follows `[Data]` and the rows end at the next section. A row with
#' fewer fields than the header is refused; extra fields must be empty.
#'
#' Every sample name becomes part of file names (`{sample}`), so it must be
#' letters, digits, `.`, `_` or `-`, not starting with `.`, and at most 200
#' bytes. Every index is made of upper-case `A`, `C`, `G`, `T` and `N`, at
#' most 64 bases, all indexes of a column of one length, no field empty. No
#' sample may be named twice and no two samples may have the same indexes;
#' a sheet holds at most 100,000 samples.
#'
#' Two samples collide when a read could lie within `max_mismatches` of
#' both: when, for every index column, the Hamming distance between their
#' indexes is at most twice the mismatches allowed for it. `N` counts as a
#' mismatch, also against `N`. The error names both samples, their indexes
#' and distances.
#'
#' @param samples A data frame, or the path of a CSV or TSV file.
#' @param max_mismatches The mismatches a read's index may have: one or two
#'   whole numbers from 0 to 64, the first for `i7` and `barcode1`, the
#'   second for `i5` and `barcode2` (one value applies to both).
#' @param reverse_complement_i5 `TRUE` when the sheet gives i5 as the
#'   forward strand and the instrument reads its reverse complement: the
#'   `i5` column is returned, and checked, reverse-complemented.
#' @return A data frame of character columns `sample` and those of `i7`,
#'   `i5`, `barcode1` and `barcode2` the sheet has, one row per sample in
#'   the sheet's order. Every fault stops with a `tolp_argument_error` that
#'   names the sheet, the line (or row) and the value; a file that cannot
#'   be read with a `tolp_open_error`.
#' @export
#' @examples
#' sheet <- tempfile(fileext = ".csv")
#' writeLines(c("sample,i7,i5",
#'              "liver,ACGTACGT,TTGACCAA",
#'              "brain,CCAATTGG,GGTTAACC"), sheet)
#' tolp_sample_sheet(sheet)
#' tolp_sample_sheet(sheet, reverse_complement_i5 = TRUE)
#' # Indexes one mismatch apart are ambiguous at one mismatch:
#' close <- data.frame(sample = c("A", "B"), i7 = c("ACGTACGT", "ACGTACGA"))
#' try(tolp_sample_sheet(close))
#' tolp_sample_sheet(close, max_mismatches = 0)
tolp_sample_sheet <- function(samples, max_mismatches = c(1, 1),
                              reverse_complement_i5 = FALSE) {
  if (is.data.frame(samples)) {
    samples <- lapply(samples, function(column) {
      column <- as.character(column)
      column[is.na(column)] <- ""
      column
    })
  } else if (!is.character(samples) || length(samples) != 1L || is.na(samples) ||
             !nzchar(samples)) {
    stop_argument("`samples` must be a data frame or the path of a CSV or TSV file")
  }
  if (!is.numeric(max_mismatches) || anyNA(max_mismatches) ||
      any(max_mismatches != trunc(max_mismatches)) || any(abs(max_mismatches) > 1e6)) {
    stop_argument("`max_mismatches` must be one or two whole numbers")
  }
  check_flag(reverse_complement_i5, "reverse_complement_i5")
  columns <- .Call(`_tolp_rcpp_tolp_sample_sheet`, samples, as.integer(max_mismatches),
                   reverse_complement_i5)
  as.data.frame(columns, stringsAsFactors = FALSE)
}
