#' Trim and filter reads in one pass
#'
#' Trims adapters, poly-G tails and poor-quality ends from single reads or
#' read pairs, drops what ends up too short or too full of `N`, and counts
#' what each step did. Reads are written in input order, with their names
#' unchanged; the format of every path follows its ending, as for
#' [tolp_convert()].
#'
#' @section Steps:
#' Each read, or each pair, goes through these steps in this order. Every
#' step only shortens what the earlier ones left, so the bases a step is
#' said to remove are those it cut beyond the earlier cuts.
#'
#' 1. **Read-through** (pairs only). When a fragment is shorter than the
#'    reads, each mate runs past it into the adapter. The overlap of R1 with
#'    the reverse complement of R2, found on the untrimmed mates, gives the
#'    fragment's length, and both mates are cut to it. This needs no adapter
#'    sequence, so `adapter = NULL` on pairs still removes adapters, of
#'    whatever sequence, from every pair whose mates overlap.
#' 2. **Poly-G** (`poly_g = TRUE`). Two-colour instruments (NextSeq,
#'    NovaSeq) read "no signal" as G, so reads that run out of template end
#'    in a run of G; that tail is cut.
#' 3. **Quality** at the 5' end (`quality_cutoff_5`), then at the 3' end
#'    (`quality_cutoff`), by the algorithm of BWA and cutadapt: going from
#'    the end inwards it adds up `cutoff - quality` base by base, stops when
#'    the sum falls below zero, and cuts where the sum was largest. A few
#'    good bases inside a poor end therefore do not stop the cut. Qualities
#'    are Phred+33.
#' 4. **Adapter**: the given adapter, searched for in what the quality step
#'    left (as cutadapt does: quality first, then the adapter). The adapter
#'    may match anywhere in the read with up to `error_rate` mismatches per
#'    matched base (substitutions only: unlike cutadapt, no insertions or
#'    deletions, which Illumina adapters rarely carry; the leftmost match
#'    wins), or only its start may appear at the very end of the
#'    read, as long as at least `min_overlap` bases of it do; the match and
#'    everything after it are cut. The defaults, `error_rate = 0.1` and
#'    `min_overlap = 3`, are cutadapt's. For single-end data the usual choice
#'    is `"AGATCGGAAGAGC"`, the start shared by both Illumina TruSeq
#'    adapters.
#' 5. **Filters**: a read shorter than `min_length` after trimming is
#'    dropped as too short; one with more than `max_n` `N` bases as having
#'    too many N. A pair is dropped when either mate fails; it counts as too
#'    short if either mate is too short, else as having too many N. With
#'    `unpaired`, the mate that passed is written there.
#'
#' Every output exists afterwards, empty when no read went to it.
#'
#' @section Report:
#' With `report = "<stem>.json"` a JSON file is written that holds the
#' sample name, the inputs and outputs, the settings (`max_n = Inf` is
#' written as `null`) and every count of the result: `records`, and the
#' tables `mates`, `trimming` and `adapters` as arrays of rows. The sample
#' name is the report's file name without `.json` (and without a final
#' `_mqc`), so name each sample's report after the sample.
#'
#' The same file is also a MultiQC custom-content section: one table with a
#' row per sample (reads in, reads out, percent kept, percent of bases
#' trimmed, too short, too many N, percent read-through). MultiQC only
#' picks up custom content from files named `*_mqc.json`, so unless the
#' report is already named so, the MultiQC part is written beside it as
#' `<stem>_mqc.json` too. `multiqc <folder>` on a folder of such reports
#' gives one table for all samples.
#'
#' @param input One path (single reads) or two (R1, R2).
#' @param output One path per input for the reads that pass.
#' @param adapter `NULL`, one adapter sequence used for both mates, or two
#'   (R1's, R2's), of `A`, `C`, `G`, `T` and `N` in any case. `NULL` trims
#'   no adapter from single reads, and only read-through from pairs.
#' @param quality_cutoff Phred score for quality trimming at the 3' end,
#'   between 0 and 93; 0 turns it off.
#' @param min_length Reads shorter than this after trimming are dropped; 0
#'   keeps even empty reads.
#' @param max_n Most `N` bases a read may have after trimming: a whole
#'   number, or, below 1, a fraction of its trimmed length; `Inf` turns the
#'   filter off.
#' @param poly_g Whether to trim poly-G tails.
#' @param unpaired `NULL`, or two paths (pairs only): where R1 goes when only
#'   R2 failed a filter, and where R2 goes when only R1 failed.
#' @param report `NULL`, or a path ending in `.json` for the report; see the
#'   Report section.
#' @param error_rate Errors allowed per matched adapter base, at least 0 and
#'   below 1.
#' @param min_overlap Shortest adapter start recognised at a read's end, at
#'   least 1.
#' @param quality_cutoff_5 Phred score for quality trimming at the 5' end,
#'   between 0 and 93; 0 turns it off.
#' @inheritParams tolp_shared_params
#' @return An object of class `"tolp_preprocess"`, a list of:
#'   * `paired`: `TRUE` for pairs.
#'   * `records`: the reads, or pairs for paired input, in the `input`,
#'     written to `output`, dropped as `too_short` and as `too_many_n`: a
#'     named numeric vector whose `input` is the sum of the other three.
#'   * `mates`: a data frame with a row per mate (`mate` `"R1"`, `"R2"`) and
#'     columns `reads_in`, `bases_in`, `reads_out`, `bases_out` (written to
#'     `output`), `unpaired_reads` and `unpaired_bases` (written to
#'     `unpaired`).
#'   * `trimming`: a data frame with a row per `step` (`"poly_g"`,
#'     `"quality_5"`, `"quality_3"`, `"adapter"`, `"read_through"`) and
#'     columns `reads_R1`, `bases_R1` and, for pairs, `reads_R2`,
#'     `bases_R2`: the reads each step cut and the bases it removed, counted
#'     over every input read, dropped ones too.
#'   * `adapters`: a data frame of the most common tails removed from each
#'     mate (`mate`, `sequence`, `reads`): up to five per mate, most
#'     frequent first, of tails of at least 8 bases, each given by its first
#'     20 bases.
#'   * `input`, `output`, `unpaired` (empty without), `report` (`NULL`
#'     without) and `settings`, a list of the arguments that shape the
#'     result (all but `threads`; `adapter` upper-cased, empty for `NULL`).
#'
#'   It prints as a short summary ([format()][format.tolp_preprocess] gives
#'   the lines); [summary()][summary.tolp_preprocess] gives its key figures
#'   as a one-row data frame and
#'   [as.data.frame()][as.data.frame.tolp_preprocess] every figure in long
#'   form.
#' @md
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' out <- tempfile(fileext = c("_R1.fastq.gz", "_R2.fastq.gz"))
#' # Pairs: read-through removes adapters even without a sequence.
#' result <- tolp_preprocess(c(r1, r2), out)
#' result
#'
#' # Single reads, the TruSeq adapter, poly-G trimming and a report.
#' dir <- tempfile("preprocess")
#' dir.create(dir)
#' single <- tolp_preprocess(r1, file.path(dir, "sample.fastq.gz"),
#'                           adapter = "AGATCGGAAGAGC", poly_g = TRUE,
#'                           max_n = 0.1, report = file.path(dir, "sample.json"))
#' summary(single)
#' list.files(dir)
#'
#' # Keep the mates whose partner failed.
#' lonely <- tempfile(fileext = c("_R1.fastq", "_R2.fastq"))
#' tolp_preprocess(c(r1, r2), out, min_length = 100, unpaired = lonely)$mates
tolp_preprocess <- function(input, output, adapter = NULL, quality_cutoff = 20, min_length = 15,
                            max_n = Inf, poly_g = FALSE, unpaired = NULL, report = NULL,
                            error_rate = 0.1, min_overlap = 3, quality_cutoff_5 = 0,
                            threads = getOption("tolp.threads", 1L)) {
  check_paths(input, "input")
  if (length(input) > 2L) stop("`input` must hold one or two paths", call. = FALSE)
  check_paths(output, "output")
  adapter <- check_adapter(adapter, paired = length(input) == 2L)
  check_scalar(quality_cutoff, "quality_cutoff", integer = TRUE)
  check_scalar(min_length, "min_length", integer = TRUE)
  check_max_n(max_n)
  check_flag(poly_g, "poly_g")
  unpaired <- check_unpaired(unpaired, paired = length(input) == 2L)
  check_report(report)
  check_scalar(error_rate, "error_rate")
  check_scalar(min_overlap, "min_overlap", integer = TRUE)
  check_scalar(quality_cutoff_5, "quality_cutoff_5", integer = TRUE)
  threads <- check_threads(threads)

  counts <- .Call(`_tolp_rcpp_tolp_preprocess`, input, output, unpaired, adapter,
                  as.double(error_rate), as.integer(min_overlap), as.integer(quality_cutoff),
                  as.integer(quality_cutoff_5), as.integer(min_length), as.double(max_n), poly_g,
                  threads)
  settings <- list(adapter = adapter, quality_cutoff = quality_cutoff,
                   quality_cutoff_5 = quality_cutoff_5, min_length = min_length, max_n = max_n,
                   poly_g = poly_g, error_rate = error_rate, min_overlap = min_overlap)
  result <- new_preprocess_result(counts, input, output, unpaired, settings)
  if (!is.null(report)) {
    write_preprocess_report(result, report)
    result$report <- report
  }
  result
}

check_adapter <- function(adapter, paired) {
  if (is.null(adapter)) return(character())
  if (!is.character(adapter) || !length(adapter) %in% 1:2 || anyNA(adapter) ||
      !all(grepl("^[ACGTNacgtn]+$", adapter))) {
    stop("`adapter` must be NULL or one or two sequences of A, C, G, T and N", call. = FALSE)
  }
  if (length(adapter) == 2L && !paired) {
    stop("`adapter` must be a single sequence for single-end input", call. = FALSE)
  }
  toupper(adapter)
}

check_max_n <- function(max_n) {
  ok <- is.numeric(max_n) && length(max_n) == 1L && !is.na(max_n) && max_n >= 0 &&
    (max_n < 1 || max_n == trunc(max_n))
  if (!ok) {
    stop("`max_n` must be Inf, a whole number >= 0, or a fraction between 0 and 1",
         call. = FALSE)
  }
  invisible(max_n)
}

check_unpaired <- function(unpaired, paired) {
  if (is.null(unpaired)) return(character())
  if (!paired) {
    stop("`unpaired` is for read pairs: leave it NULL for single-end input", call. = FALSE)
  }
  check_paths(unpaired, "unpaired")
  if (length(unpaired) != 2L) {
    stop("`unpaired` must be NULL or two paths: R1 and R2", call. = FALSE)
  }
  unpaired
}

# The report is written after the run, so a path that cannot be written is
# refused before the run rather than after it.
check_report <- function(report) {
  if (is.null(report)) return(invisible())
  if (!is.character(report) || length(report) != 1L || is.na(report) ||
      !grepl(".\\.json$", basename(report), ignore.case = TRUE)) {
    stop("`report` must be NULL or one path ending in .json", call. = FALSE)
  }
  if (!dir.exists(dirname(report))) {
    stop(sprintf("`report` is in a folder that does not exist: %s", dirname(report)),
         call. = FALSE)
  }
  invisible(report)
}
