#' Split reads into files by barcode
#'
#' Looks for each barcode at the very start of the first input's read, with
#' up to `max_distance` substitutions, and writes every read at that position
#' of every input (a read pair, say) to the files of the barcode found. Input
#' `i` goes to `output_format[i]` with `{barcode}` replaced by the barcode;
#' positions where no barcode matches go to the `NO_MATCH` files, positions
#' where more than one matches to the `MULTI_MATCH` files. Reads are written
#' unchanged, in input order. The files of every label exist afterwards,
#' empty for a label that never occurs.
#'
#' @inheritParams tolp_convert
#' @inheritParams tolp_shared_params
#' @param output_format Character vector of file templates, one per input,
#'   each containing `{barcode}`, for example `"s_{barcode}_R1.fastq.gz"`.
#'   Only the first `{barcode}` is replaced. The format of each file follows
#'   its ending, as for [tolp_convert()].
#' @param barcodes Character vector of distinct barcodes, each made of the
#'   upper-case IUPAC letters `ACGTURYSWKMBDHVN`, matched byte for byte.
#'   Each becomes part of file names, so anything else (an empty string,
#'   lower case, `/`, `.`, a space, a repeated barcode) is refused before any
#'   file is opened, with the value in the message.
#' @param max_distance Number of substitutions allowed between a barcode and
#'   the read's start.
#' @return Invisibly, a [tolp_counts] object: the records of every label
#'   and the reads written to each output file.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' dir <- tempfile("demux")
#' dir.create(dir)
#' barcodes <- c("AACCGGTT", "ACACGTGT", "AGAGTCTC", "ATATCGCG")
#' tolp_demux(c(r1, r2), file.path(dir, c("s_{barcode}_R1.fastq", "s_{barcode}_R2.fastq")),
#'            barcodes, max_distance = 1)
#' list.files(dir)
#' counts <- tolp_demux(c(r1, r2), file.path(dir, c("s_{barcode}_R1.fastq", "s_{barcode}_R2.fastq")),
#'                      barcodes, max_distance = 1)
#' counts
tolp_demux <- function(input, output_format, barcodes, max_distance = 0,
                       threads = getOption("tolp.threads", 1L), check_pairs = TRUE,
                       interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output_format <- mate_paths(output_format, "output_format", interleaved)
  check_paths(input, "input")
  check_paths(output_format, "output_format")
  check_sequences(barcodes, "barcodes")
  check_flag(check_pairs, "check_pairs")
  records <- .Call(`_tolp_rcpp_tolp_demux_checked`, input, output_format, barcodes,
                   check_max_distance(max_distance), check_threads(threads), check_pairs)
  paths <- t(vapply(names(records), function(label) {
    sub("{barcode}", label, output_format, fixed = TRUE)
  }, character(length(output_format))))
  if (length(output_format) == 1) paths <- t(paths)
  invisible(new_tolp_counts("tolp_demux", records, paths))
}

#' Count reads per barcode
#'
#' For every position of the inputs (a read pair, say), looks for each
#' barcode anywhere in any of the reads, with up to `max_distance`
#' substitutions, and optionally also for its reverse complement. Nothing is
#' written.
#'
#' @inheritParams tolp_demux
#' @param barcodes Character vector of barcodes (non-empty strings), matched
#'   byte for byte and case-sensitively.
#' @param search_reverse_complement Whether a read containing a barcode's
#'   reverse complement also counts for that barcode.
#' @return A data frame with columns `barcode` (a barcode, `"NO_MATCH"` when
#'   none was found, `"MULTI_MATCH"` when barcodes of different texts were)
#'   and `count` (positions with that label). Only labels that occurred have
#'   a row; rows are ordered by count, largest first, then by label. The
#'   counts add up to the number of read positions.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' barcodes <- c("AACCGGTT", "ACACGTGT", "AGAGTCTC", "ATATCGCG")
#' tolp_count_barcodes(r1, barcodes)
tolp_count_barcodes <- function(input, barcodes, max_distance = 0,
                                search_reverse_complement = FALSE,
                                threads = getOption("tolp.threads", 1L), interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  check_paths(input, "input")
  check_sequences(barcodes, "barcodes")
  check_flag(search_reverse_complement, "search_reverse_complement")
  .Call(`_tolp_rcpp_tolp_count_barcodes`, input, barcodes, check_max_distance(max_distance),
        search_reverse_complement, check_threads(threads))
}
