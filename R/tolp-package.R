#' tolp: fast, order-preserving processing of sequencing reads
#'
#' Every operation reads its inputs in lock-step blocks, processes them on
#' one or more threads and writes reads in input order. The format of each
#' path follows its ending: `.fastq.gz` (gzip), `.fastq.zst` (Zstandard),
#' `.tolp` (tolp's block container), `.mem` (a key of the in-memory store),
#' anything else plain FASTQ. gzip output is BGZF and `.zst` output carries
#' zstd's content checksum; gzip input is checked member by member (CRC-32
#' and length), so a damaged or cut file fails instead of reading short. The
#' bytes of every output are the same whatever the thread count.
#'
#' @keywords internal
#' @useDynLib tolp, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @import edlibR
"_PACKAGE"
