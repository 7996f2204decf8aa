#' tolp: fast, order-preserving processing of sequencing reads
#'
#' Every operation reads its inputs in lock-step blocks, processes them on
#' one or more threads and writes reads in input order. The format of each
#' path follows its ending: `.fastq.gz` (gzip), `.fastq.zst` (Zstandard),
#' `.tolp` (tolp's block container), `.mem` (a key of the in-memory store),
#' `.bam` (unaligned BAM, output only), anything else plain FASTQ. gzip output is BGZF and `.zst` output carries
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
#' @section Options:
#' Two R options are read when a function is called:
#' * `tolp.threads`: the default of every `threads` argument, the number of
#'   threads a run uses (1, the default, runs on the calling thread; a
#'   number above the number of processors is capped at that number). Set
#'   it with `options(tolp.threads = 4)`.
#' * `tolp.progress`: long runs show a progress bar (input bytes read
#'   against the size of the input files, drawn by the cli package once a
#'   run has taken a couple of seconds) in interactive sessions; `FALSE`
#'   turns it off, `TRUE` shows it in non-interactive sessions too.
#'
#' Five settings of the engine hold for the whole R session and are read or
#' changed with [tolp_options()]: `blocksize` (reads per block),
#' `tolp_compress_level` (Zstandard level of `.tolp` and `.mem` blocks),
#' `zstd_compress_level` (level of `.zst` output), `gzip_compress_level`
#' (level of `.gz` output) and `quality_encoding` (Phred+33 or Phred+64
#' FASTQ inputs, found from their first records by default).
#'
#' @section Functions:
#' * Routing reads: [tolp_convert()], [tolp_chunk()], [tolp_slice()],
#'   [tolp_downsample()], [tolp_concat()], [tolp_demux()],
#'   [tolp_count_barcodes()].
#' * Trimming and filtering: [tolp_preprocess()], [tolp_trim_adapters()],
#'   [tolp_quality_filter()], [tolp_merge_pairs()].
#' * Quality control: [tolp_summary()] (with [tolp_summary_detail()] for
#'   quality quantiles, duplication levels, over-represented sequences and
#'   adapter content), figures by `ggplot2::autoplot()`, a shareable
#'   HTML page by [tolp_report()], and MultiQC files (General Statistics,
#'   line graphs) of summaries and preprocessing results by
#'   [tolp_multiqc()].
#' * Matching: [tolp_align()]; the counts
#'   that routing functions return are described in [tolp_counts].
#' * Reads in R: [tolp_read_fastq()], [tolp_write_fastq()] (data frames,
#'   ShortRead's `ShortReadQ`, Biostrings' `QualityScaledDNAStringSet`), and
#'   R code over blocks of reads: [tolp_run_r()].
#' * The in-memory store: [tolp_mem_list()], [tolp_mem_remove()].
#'
#' @useDynLib tolp, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @import edlibR
"_PACKAGE"
