#' tolp: fast, order-preserving processing of sequencing reads
#'
#' Every operation reads its inputs in lock-step blocks, processes them on
#' one or more threads and writes reads in input order. The format of each
#' path follows its ending: `.fastq.gz` (gzip), `.fastq.zst` (Zstandard),
#' `.tolp` (tolp's block container), `.mem` (a key of the in-memory store),
#' anything else plain FASTQ. gzip output is BGZF and `.zst` output carries
#' zstd's content checksum; gzip input is checked member by member (CRC-32
#' and length), so a damaged or cut file fails instead of reading short. The
#' bytes of every output are the same whatever the thread count. Endings
#' count in any letter case, and a file whose ending says plain FASTQ but
#' whose content is gzip, Zstandard or `.tolp` is read as what it is.
#'
#' Outputs are written under a temporary name in the same folder
#' (`<output>.tolp-incomplete-XXXXXX`) and take their own name only when the
#' whole call succeeds: a failed or interrupted call leaves an existing file
#' as it was and removes its temporary files, and a process killed in the
#' middle leaves only a file whose name says it is incomplete. Every output
#' a call names exists afterwards, empty when no read went to it (a `.tolp`
#' file then holds only its header, a new `.mem` key no block). Devices and
#' pipes such as `/dev/null` or `/dev/stdout` are written directly. Two
#' different spellings of one file as outputs are refused.
#'
#' @keywords internal
#' @useDynLib tolp, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @import edlibR
"_PACKAGE"
