#' tolp: fast, order-preserving processing of sequencing reads
#'
#' Every operation reads its inputs in lock-step blocks, processes them on
#' one or more threads and writes reads in input order. The format of each
#' path follows its ending: `.fastq.gz` (gzip), `.fastq.zst` (Zstandard),
#' `.tolp` (tolp's block container), `.mem` (a key of the in-memory store),
#' anything else plain FASTQ.
#'
#' @keywords internal
#' @useDynLib tolp, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @import edlibR
"_PACKAGE"
