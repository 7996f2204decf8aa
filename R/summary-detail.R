#' Quality quantiles, N content and sequence figures per read end
#'
#' Reads one FASTQ file, or the two files of a read pair in lock-step, and
#' tabulates for each read end and each position the 10th, 25th, 50th, 75th
#' and 90th percentile of the quality scores and the share of `N` bases.
#' Reads are taken as [tolp_summary()] takes them: reads without bases, or
#' whose quality string is not as long as the sequence, are left out. Scores
#' are counted from 0 to 93 (lower ones count as 0, higher ones as 93); a
#' percentile `p` is the lowest score that at least `p` % of the reads
#' reaching the position do not exceed. The tables do not depend on the
#' thread count. For reads over 1,000 bases, positions are grouped as in
#' [tolp_summary()] (see "Long reads" there): a row's figures are over the
#' bases of its group, and the tables get a `position_end` column.
#'
#' With `sequences = TRUE` the same pass also measures, the way FastQC
#' does:
#'
#' * **Duplication levels.** The distinct sequences among the first 100,000
#'   reads (by read number) are tracked and their occurrences counted
#'   through the whole input; a read longer than 75 bases counts by its
#'   first 50. The share of distinct sequences and of reads at each
#'   duplication level (`"1"` to `"9"`, then `">10"` for 10 to 50 copies,
#'   `">50"` for 51 to 100, `">100"` for 101 to 500, `">500"` for 501 to
#'   1,000, `">1k"` for 1,001 to 5,000, `">5k"` for 5,001 to 10,000 and
#'   `">10k"` above, FastQC's bins) is estimated from them, allowing for
#'   the sequences those first reads missed, and so is the share of reads
#'   that would remain after deduplication.
#' * **Over-represented sequences.** Tracked sequences (counted the same
#'   way) that make up more than 0.1 % of the reads, most frequent first,
#'   with a possible source written as FastQC writes it, `"name (P% over
#'   Lbp)"`: the known oligo that shares the longest stretch with the
#'   sequence (read from its first base against the oligo and against its
#'   reverse complement), a stretch of more than 20 bases with at most one
#'   mismatch (a second one ends it), `P` the share of
#'   matching bases in it rounded down; a sequence under 20 bases must lie
#'   wholly inside the oligo. The oligos are Illumina's (single-end,
#'   paired-end, DpnII and NlaIII expression, small RNA and multiplexing
#'   adapters and primers, PCR primer indexes 1 to 12, TruSeq adapters with
#'   indexes 1 to 27, TruSeq small RNA primers with indexes 1 to 48) under
#'   FastQC's names, for example "Illumina Paired End PCR Primer 2" for the
#'   dimers of GBS adapters; then, where none of those matches, the TruSeq
#'   and Nextera read-through adapters, Nextera transposase sequences and
#'   poly-A / poly-G runs, which FastQC does not name.
#' * **Adapter content.** For each position, the share of reads in which a
#'   12-base adapter k-mer starts at or before it: FastQC's Illumina
#'   Universal (`AGATCGGAAGAG`), small RNA 3' (`TGGAATTCTCGG`), small RNA
#'   5' (`GATCGTCGGACT`), Nextera (`CTGTCTCTTATA`) and SOLiD small RNA
#'   (`CGCCTTGGCCGT`) adapters, then poly-A and poly-G. A read counts once
#'   per adapter, at its first match; an `N` breaks a k-mer.
#' * **Reads by mean quality**, rounded down as FastQC bins them (the
#'   summary's `avg_read_quality` rounds to nearest).
#' * **GC content** as FastQC models it: a read counts by its first bases
#'   (all of a read under 100 bases, the whole hundreds of one under
#'   1,000, the whole thousands of a longer one); `g` GC bases of `L`
#'   cover the percentages from `100 (g - 0.5) / L` to `100 (g + 0.5) / L`,
#'   both rounded half up, and each percentage gets `1 / k` of the read,
#'   `k` being how many GC counts of that length cover it. The normal that
#'   FastQC draws beside it is centred on the highest bin (averaged with
#'   its neighbours that hold more than 90 % of it), with the standard
#'   deviation of the counts around that centre, times the counts' total.
#' * **Quality per tile**, as FastQC measures it: every tenth read (the
#'   10th, 20th, ...) counts under the tile of its name (the fifth field of
#'   `@instrument:run:flowcell:lane:tile:x:y`, or the third of five- and
#'   six-field names, an integer; the name line is split at every colon,
#'   its comment included, as FastQC splits it), and a tile's figure at a
#'   position is its mean score there minus the mean of all tiles' means
#'   (a tile whose reads are shorter counts as a mean of 0 beyond them, as
#'   in FastQC). As in FastQC, the table is empty when such a read has no
#'   tile, and when more than 1,001 tiles turn up.
#'
#' @inheritParams tolp_summary
#' @param sequences `TRUE` to add the duplication levels, over-represented
#'   sequences, adapter content, reads by mean quality, GC content and
#'   quality per tile of each end.
#' @return A list of data frames named `R1` (and `R2` for pairs), each with
#'   one row per position: `position`, `q10`, `q25`, `q50`, `q75`, `q90`
#'   and `n_fraction`. An end without reads has no rows. With
#'   `sequences = TRUE`, followed for each end by
#'   `duplication_levels_R1` (`level`, `distinct_percent`,
#'   `reads_percent`; no rows without reads), `duplication_totals_R1` (one
#'   row: `tracked_reads`, `distinct_sequences` among them, and
#'   `remaining_percent`, the share of reads left after deduplication),
#'   `overrepresented_sequences_R1` (`sequence`, `count`, `percent` of the
#'   reads, `source`, `NA` when nothing known matches) and
#'   `adapter_content_R1` (`position`, `adapter`, `fraction` of the
#'   reads; for grouped positions, of the reads whose k-mer starts at or
#'   before `position_end`), `per_sequence_quality_R1` (`quality`, a
#'   read's mean score rounded down, and `count`; only qualities some read
#'   has), `per_sequence_gc_R1` (`gc_percent` 0 to 100, `count` and
#'   `theoretical`; 101 rows, none without reads) and
#'   `per_tile_quality_R1` (`tile`, `position`, `deviation`, and
#'   `position_end` for grouped positions; rows by tile as a number, then
#'   position; none when the names carry no tile), and the same seven for
#'   R2.
#' @seealso [tolp_summary()] with `detail = TRUE` adds these tables to a
#'   summary; [tolp_report()] draws them.
#' @md
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' detail <- tolp_summary_detail(c(r1, r2))
#' head(detail$R1)
#' # Positions where a tenth of the reads score below 20.
#' subset(detail$R2, q10 < 20)$position
#' figures <- tolp_summary_detail(r1, sequences = TRUE)
#' figures$duplication_totals_R1
#' head(figures$overrepresented_sequences_R1)
#' # GC content against FastQC's normal.
#' gc <- figures$per_sequence_gc_R1
#' sum(abs(gc$count - gc$theoretical)) / sum(gc$count)
#' # Where the Illumina adapter reaches 1 % of the reads, if anywhere.
#' universal <- subset(figures$adapter_content_R1,
#'                     adapter == "Illumina Universal Adapter" & fraction > 0.01)
#' head(universal$position, 1)
tolp_summary_detail <- function(input, phred33 = TRUE, max_reads = NULL,
                                threads = getOption("tolp.threads", 1L), sequences = FALSE,
                                interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  check_paths(input, "input")
  if (length(input) > 2L) stop_argument("`input` must hold one or two paths")
  check_flag(phred33, "phred33")
  if (is.null(max_reads)) {
    max_reads <- 0
  } else {
    check_number(max_reads, "max_reads", min = 1, integer = TRUE)
  }
  check_flag(sequences, "sequences")
  routine <- if (sequences) `_tolp_rcpp_tolp_summary_detail_sequences`
             else `_tolp_rcpp_tolp_summary_detail`
  .Call(routine, input, phred33, as.double(max_reads), check_threads(threads))
}
