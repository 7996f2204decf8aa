#' Trim and filter reads in one pass
#'
#' Trims adapters, poly-G tails, poor-quality ends and fixed numbers of
#' bases from single reads or read pairs, can move a UMI into the read
#' names, drops what ends up too short, too long, too full of `N` or of too
#' low complexity, and counts what each step did. Reads are written in
#' input order, with their names unchanged but for the UMI; the format of
#' every path follows its ending, as for [tolp_convert()].
#'
#' @section Steps:
#' Each read, or each pair, goes through these steps in this order. Every
#' step only shortens what the earlier ones left, so the bases a step is
#' said to remove are those it cut beyond the earlier cuts, and no base is
#' counted by two steps.
#'
#' 1. **UMI** (`umi`), as UMI-tools `extract` and fastp `--umi` do. The
#'    UMI is the `length` bases after the first `skip` bases of R1 or R2
#'    (`from = "R1"`, `"R2"`), and these `skip + length` bases are removed
#'    from that read; or the `length` bases after `skip` of an index-read
#'    file (`from = "index"`, `index = "I1.fastq.gz"`) read in step with
#'    the inputs, whose names must agree with the mates' when `check_pairs`
#'    is on; then nothing is removed from R1 or R2. The UMI is appended with
#'    `_` to the first word of the name of every read written, both mates
#'    of a pair, so that their names still agree and deduplication after
#'    alignment (UMI-tools `dedup`, its default separator `_`) finds it:
#'    `@M1:7:FC:1:1101:5:5 1:N:0:ACGT` becomes
#'    `@M1:7:FC:1:1101:5:5_ACGTACGT 1:N:0:ACGT`. A trailing `/1` or `/2`
#'    stays at the end of the word (`r7_ACGTACGT/1`), where aligners look
#'    for it. A read shorter than `skip + length`, whose UMI would be cut
#'    short, is dropped with its mate as too short, whatever `min_length`
#'    says: a short UMI would be taken for another at deduplication. (fastp
#'    and cutadapt keep such a read with the shorter UMI it has. fastp's
#'    `--umi_skip` skips bases after the UMI, where `skip` here skips bases
#'    before it, as `X` in a UMI-tools pattern does.)
#' 2. **Fixed trimming** (`trim_front`, `trim_tail`): that many bases off
#'    the 5' end (after the UMI's bases) and the 3' end of every read, as
#'    fastp's `-f`/`-t`/`-F`/`-T` and cutadapt's `-u` do, before any later
#'    step judges the read.
#'
#'    The later steps look at what the fixed cuts left but place their cuts
#'    in the untrimmed read: the mates' overlap is found on the untrimmed
#'    mates (a UMI at R1's start is part of the fragment that R2 reads
#'    through), and a cut into bases that were taken already removes
#'    nothing more.
#' 3. **Read-through** (pairs only). When a fragment is shorter than the
#'    reads, each mate runs past it into the adapter. The overlap of R1 with
#'    the reverse complement of R2 (at least 30 bases, at most one in ten
#'    differing), found on the untrimmed mates, gives the fragment's length,
#'    and both mates are cut to it. This needs no adapter sequence. Once the
#'    overlap has fixed the insert's end, no adapter is searched in these
#'    mates: the insert may end in the adapter's first bases by chance.
#' 4. **Poly-G** (`poly_g = TRUE`). Two-colour instruments (NextSeq,
#'    NovaSeq) read "no signal" as G, so reads that run out of template end
#'    in a run of G; that tail is cut.
#' 5. **Quality** at the 5' end (`quality_cutoff_5`), then at the 3' end
#'    (`quality_cutoff`), by the algorithm of BWA and cutadapt: going from
#'    the end inwards it adds up `cutoff - quality` base by base, stops when
#'    the sum falls below zero, and cuts where the sum was largest. A few
#'    good bases inside a poor end therefore do not stop the cut. Qualities
#'    are Phred+33.
#' 6. **Adapter**, searched for in what the quality step left (as cutadapt
#'    does: quality first, then the adapter). The adapter may match anywhere
#'    in the read with up to `error_rate` errors per adapter base
#'    (substitutions, insertions and deletions; with `indels = FALSE`
#'    substitutions only), or only its start may appear at the very end of
#'    the read, as long as at least `min_overlap` bases of it do; the match
#'    and everything after it are cut. The defaults, `error_rate = 0.1` and
#'    `min_overlap = 3`, are cutadapt's. Adapters are aligned by their first
#'    64 bases.
#'
#'    For pairs the two mates are held against each other: both read the
#'    same insert, so both carry adapter from the same place on, and R1's
#'    bases up to there are the reverse complement of R2's. The place where
#'    the mates agree cuts both, which finds inserts shorter than the 30
#'    bases read-through needs, and the right base when an indel in the
#'    adapter leaves its start in doubt. A mate whose adapter is too damaged
#'    to be found is cut where its mate's whole adapter starts. A few
#'    adapter bases at a mate's very end, which the mates do not confirm,
#'    are left: an insert that long would have shown in their overlap.
#'
#'    Where the adapter comes from (`adapter`):
#'    * `NULL` (the default): detected in the first 100,000 reads (pairs) of
#'      the input. For pairs, the tails that mates read past their overlap
#'      are the adapters, whatever they are; otherwise reads holding the
#'      start of a known read-through adapter (TruSeq, Nextera, Illumina
#'      small RNA), extended by what follows in the reads; failing both, a
#'      sequence that many reads share from a varying place to their end.
#'      The result's `adapter_used` says what was found and how. Inputs read
#'      from a stream (standard input, a pipe) cannot be read twice: give
#'      the adapter, or `FALSE`.
#'    * one or two sequences: used as given (one for both mates, or R1's
#'      and R2's).
#'    * `FALSE`: no adapter trimming at all, neither the search nor
#'      read-through.
#' 7. **Filters**, in this order, on what trimming left: a read shorter
#'    than `min_length` is dropped as too short; one longer than
#'    `max_length` as too long (fastp's `--length_limit`); one with more
#'    than `max_n` `N` bases as having too many N; and one whose share of
#'    bases that differ from the next base is below `low_complexity` as of
#'    low complexity (fastp's `-y`/`-Y`: a run of one base scores 0, runs
#'    of a few bases each score low, random sequence about 0.75; fastp's
#'    suggested 0.3 is a good start). A pair is dropped when either mate fails, and
#'    counts for the first reason in this order that either mate failed
#'    for. With `unpaired`, the mate that passed is written there.
#'
#' Every output exists afterwards, empty when no read went to it.
#'
#' @section Report:
#' With `report = "<stem>.json"` a JSON file is written that holds the
#' sample name, the inputs and outputs, the settings (`max_n = Inf` is
#' written as `null`, as is `max_length = Inf` and `umi = NULL`) and every
#' count of the result: `records`, and the
#' tables `mates`, `trimming` and `adapters` as arrays of rows. The sample
#' name is the report's file name without `.json` (and without a final
#' `_mqc`), so name each sample's report after the sample.
#'
#' The same file is also a MultiQC custom-content section: one table with a
#' row per sample (reads in, reads out, percent kept, percent of bases
#' trimmed, too short, too many N, too long, low complexity, percent
#' read-through, the adapters and how reads were cut). MultiQC only
#' picks up custom content from files named `*_mqc.json`, so unless the
#' report is already named so, the MultiQC part is written beside it as
#' `<stem>_mqc.json` too. The sample's columns of MultiQC's General
#' Statistics (reads in, percent kept, percent of reads cut at an adapter)
#' go to `<stem>_tolp_preprocess_general_stats_mqc.json` beside it, as
#' [tolp_multiqc()] writes them. `multiqc <folder>` on a folder of such
#' reports gives one table for all samples and a row for each in General
#' Statistics.
#'
#' The report files are outputs of the call like the reads: a report path
#' that is an input or names the file of an output is refused before
#' anything runs, all files are written under temporary names and renamed
#' together, and when they cannot be written (a full disk) the call fails
#' with a `tolp_write_error` naming the file (see [tolp_conditions]) and
#' its read outputs are removed.
#'
#' @param input One path (single reads) or two (R1, R2); one holding both
#'   mates with `interleaved = TRUE`.
#' @param output One path per input for the reads that pass.
#' @param adapter `NULL` to detect the adapters from the reads, one adapter
#'   sequence used for both mates, or two (R1's, R2's), of `A`, `C`, `G`,
#'   `T` and `N` in any case, or `FALSE` for no adapter trimming; see Steps.
#' @param quality_cutoff Phred score for quality trimming at the 3' end,
#'   between 0 and 93; 0 turns it off.
#' @param min_length Reads shorter than this after trimming are dropped; 0
#'   keeps even empty reads.
#' @param max_n Most `N` bases a read may have after trimming: a whole
#'   number, or, below 1, a fraction of its trimmed length; `Inf` turns the
#'   filter off.
#' @param poly_g Whether to trim poly-G tails.
#' @param unpaired `NULL`, or two paths (pairs only): where R1 goes when only
#'   R2 failed a filter, and where R2 goes when only R1 failed (one path
#'   for both with `interleaved = TRUE`).
#' @param report `NULL`, or a path ending in `.json` for the report; see the
#'   Report section.
#' @param error_rate Errors allowed per matched adapter base, at least 0 and
#'   below 1.
#' @param min_overlap Shortest adapter start recognised at a read's end, at
#'   least 1.
#' @param quality_cutoff_5 Phred score for quality trimming at the 5' end,
#'   between 0 and 93; 0 turns it off.
#' @param indels Whether adapter matches may carry insertions and deletions
#'   (each one error), as well as substitutions.
#' @param check_pairs For pairs: whether every pair's names must agree
#'   (apart from a trailing `/1` or `/2` and the comment after the first
#'   space) and both inputs must end together. A disagreement stops the run
#'   with a `tolp_format_error` naming both files, the record and both
#'   names, and no output is left. `FALSE` skips both checks, and pairs are
#'   then cut to the shorter input.
#' @param trim_front,trim_tail Bases cut off the 5' (after the UMI) and the
#'   3' end of every read before any other step judges it: one whole
#'   number, at least 0, for every mate, or two (R1's, R2's); see Steps.
#' @param max_length Reads longer than this after trimming are dropped (a
#'   pair when either mate is); `Inf` turns the filter off. A whole number,
#'   at least 1 and at least `min_length`.
#' @param low_complexity `0` (off), or a share in (0, 1]: reads whose share
#'   of bases that differ from the next base is below it are dropped; fastp
#'   suggests 0.3.
#' @param umi `NULL` (no UMI), or a list of `from` (`"R1"`, `"R2"` or
#'   `"index"`), `length` (1 to 64 bases), optionally `skip` (bases before
#'   the UMI, default 0) and, exactly when `from = "index"`, `index`: the
#'   path of the index reads (`"I1.fastq.gz"`). The UMI goes into the names
#'   of the reads written; see Steps.
#' @inheritParams tolp_shared_params
#' @return An object of class `"tolp_preprocess"`, a list of:
#'   * `paired`: `TRUE` for pairs.
#'   * `records`: the reads, or pairs for paired input, in the `input`,
#'     written to `output`, dropped as `too_short`, `too_long`,
#'     `too_many_n` and `low_complexity`: a named numeric vector whose
#'     `input` is the sum of the others.
#'   * `mates`: a data frame with a row per mate (`mate` `"R1"`, `"R2"`) and
#'     columns `reads_in`, `bases_in`, `reads_out`, `bases_out` (written to
#'     `output`), `unpaired_reads` and `unpaired_bases` (written to
#'     `unpaired`), and `umi_reads`: the reads whose record gave a whole
#'     UMI, counted over every input read (0 without `umi`).
#'   * `trimming`: a data frame with a row per `step` (`"poly_g"`,
#'     `"quality_5"`, `"quality_3"`, `"adapter"`, `"read_through"`, `"umi"`
#'     (the UMI's bases and those skipped before it), `"front"`, `"tail"`) and
#'     columns `reads_R1`, `bases_R1` and, for pairs, `reads_R2`,
#'     `bases_R2`: the reads each step cut and the bases it removed, counted
#'     over every input read, dropped ones too.
#'   * `adapter_used`: a data frame with a row per mate: the adapter it was
#'     trimmed with (`sequence`, `""` for none), where it came from
#'     (`source`: `"given"`; detected by `"overlap"`, `"known"` or
#'     `"kmer"`; `"none"` when detection found none or none was given;
#'     `"off"`), the known adapter it is (`name`, `""` when unknown), and
#'     for a detected adapter the sampled reads that showed it (`reads`) of
#'     those sampled (`sampled`).
#'   * `adapter_cuts`: a data frame with a row per `kind` of adapter cut and
#'     columns `reads_R1` (and `reads_R2`): reads cut where `"overlap"`
#'     (read-through) or the agreement of the `"mates"` put the insert's
#'     end, at their own whole `"adapter"`, at a `"partial"` adapter of 4 or
#'     more bases at the read's end, at 1 to 3 adapter bases at the very
#'     end (`"short_end"`, which one read in 64 ends in by chance), and of
#'     these the reads whose adapter alignment needed an `"indel"`.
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
#' # Pairs: the adapters are detected, and read-through finds the inserts.
#' result <- tolp_preprocess(c(r1, r2), out)
#' result
#' result$adapter_used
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
#' # The first 8 bases of R1 are a UMI: into both mates' names; 3 more
#' # bases of each read's start are cut, and reads of little complexity go.
#' umi <- tolp_preprocess(c(r1, r2), out, umi = list(from = "R1", length = 8),
#'                        trim_front = 3, low_complexity = 0.3)
#' umi$records
#'
#' # Keep the mates whose partner failed.
#' lonely <- tempfile(fileext = c("_R1.fastq", "_R2.fastq"))
#' tolp_preprocess(c(r1, r2), out, min_length = 100, unpaired = lonely)$mates
tolp_preprocess <- function(input, output, adapter = NULL, quality_cutoff = 20, min_length = 15,
                            max_n = Inf, poly_g = FALSE, unpaired = NULL, report = NULL,
                            error_rate = 0.1, min_overlap = 3, quality_cutoff_5 = 0,
                            indels = TRUE, check_pairs = TRUE, trim_front = 0, trim_tail = 0,
                            max_length = Inf, low_complexity = 0, umi = NULL,
                            threads = getOption("tolp.threads", 1L), interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output <- mate_paths(output, "output", interleaved)
  unpaired <- mate_paths(unpaired, "unpaired", interleaved)
  check_paths(input, "input")
  if (length(input) > 2L) stop_argument("`input` must hold one or two paths")
  check_paths(output, "output")
  paired <- length(input) == 2L
  adapter <- check_adapter(adapter, paired = paired)
  check_scalar(quality_cutoff, "quality_cutoff", integer = TRUE)
  check_scalar(min_length, "min_length", integer = TRUE)
  check_max_n(max_n)
  check_flag(poly_g, "poly_g")
  unpaired <- check_unpaired(unpaired, paired = paired)
  check_report(report)
  check_scalar(error_rate, "error_rate")
  check_scalar(min_overlap, "min_overlap", integer = TRUE)
  check_scalar(quality_cutoff_5, "quality_cutoff_5", integer = TRUE)
  check_flag(indels, "indels")
  check_flag(check_pairs, "check_pairs")
  check_per_mate(trim_front, "trim_front")
  check_per_mate(trim_tail, "trim_tail")
  check_scalar(max_length, "max_length")
  check_scalar(low_complexity, "low_complexity")
  umi <- check_umi(umi)
  threads <- check_threads(threads)

  settings <- list(adapter = adapter$sequences, quality_cutoff = quality_cutoff,
                   quality_cutoff_5 = quality_cutoff_5, min_length = min_length, max_n = max_n,
                   poly_g = poly_g, error_rate = error_rate, min_overlap = min_overlap,
                   indels = indels, check_pairs = check_pairs, trim_front = trim_front,
                   trim_tail = trim_tail, max_length = max_length,
                   low_complexity = low_complexity, umi = umi)
  native <- list(adapter_choice = adapter$choice, adapter = adapter$sequences,
                 error_rate = as.double(error_rate), min_overlap = as.integer(min_overlap),
                 indels = indels, quality_cutoff = as.integer(quality_cutoff),
                 quality_cutoff_5 = as.integer(quality_cutoff_5),
                 min_length = as.integer(min_length), max_n = as.double(max_n),
                 poly_g = poly_g, check_pairs = check_pairs,
                 trim_front = as.integer(trim_front), trim_tail = as.integer(trim_tail),
                 max_length = as.double(max_length), low_complexity = as.double(low_complexity),
                 umi_from = if (is.null(umi)) "none" else umi$from,
                 umi_length = as.integer(if (is.null(umi)) 0L else umi$length),
                 umi_skip = as.integer(if (is.null(umi)) 0L else umi$skip),
                 umi_index = if (is.null(umi$index)) "" else umi$index)
  if (!is.null(report)) {
    check_side_files(c(input, umi$index), list(output = output, unpaired = unpaired),
                     report_files(report))
  }
  counts <- .Call(`_tolp_rcpp_tolp_preprocess_run`, input, output, unpaired, native, threads)
  settings$adapter_choice <- adapter$choice
  result <- new_preprocess_result(counts, input, output, unpaired, settings)
  if (!is.null(report)) {
    removing_outputs_on_failure(c(output, unpaired), write_preprocess_report(result, report))
    result$report <- report
  }
  result
}

# NULL detects the adapters, FALSE turns adapter trimming off, sequences
# are used as given.
check_adapter <- function(adapter, paired) {
  if (is.null(adapter)) return(list(choice = "detect", sequences = character()))
  if (isFALSE(adapter)) return(list(choice = "off", sequences = character()))
  if (!is.character(adapter) || !length(adapter) %in% 1:2 || anyNA(adapter) ||
      !all(grepl("^[ACGTNacgtn]+$", adapter))) {
    stop_argument("`adapter` must be NULL, FALSE or one or two sequences of A, C, G, T and N")
  }
  if (length(adapter) == 2L && !paired) {
    stop_argument("`adapter` must be a single sequence for single-end input")
  }
  list(choice = "given", sequences = toupper(adapter))
}

# One whole number for every mate, or two: R1's and R2's. The operation
# checks the range and that two are for pairs.
check_per_mate <- function(x, arg) {
  ok <- is.numeric(x) && length(x) %in% 1:2 && !anyNA(x) && all(x == trunc(x)) &&
    all(abs(x) <= .Machine$integer.max)
  if (!ok) {
    stop_argument(sprintf("`%s` must be one whole number, or two for pairs (R1's and R2's)", arg))
  }
  invisible(x)
}

# NULL, or the UMI's list with `skip` filled in: from, length, skip, and
# index only when the UMI is read from index reads. The operation checks
# the ranges (length 1 to 64, skip >= 0) and that R2 is there.
check_umi <- function(umi) {
  if (is.null(umi)) return(NULL)
  fields <- c("from", "length", "skip", "index")
  if (!is.list(umi) || is.null(names(umi)) || !all(names(umi) %in% fields) ||
      anyDuplicated(names(umi)) || !all(c("from", "length") %in% names(umi))) {
    stop_argument("`umi` must be NULL or a list of from, length and optionally skip and index")
  }
  if (!is.character(umi$from) || length(umi$from) != 1L ||
      !umi$from %in% c("R1", "R2", "index")) {
    stop_argument("`umi$from` must be \"R1\", \"R2\" or \"index\"")
  }
  check_scalar(umi$length, "umi$length", integer = TRUE)
  if (is.null(umi$skip)) umi$skip <- 0
  check_scalar(umi$skip, "umi$skip", integer = TRUE)
  from_index <- umi$from == "index"
  if (from_index) {
    if (is.null(umi$index)) {
      stop_argument("`umi$index` must name the index reads when `umi$from` is \"index\"")
    }
    check_paths(umi$index, "umi$index")
    if (length(umi$index) != 1L) stop_argument("`umi$index` must be one path")
  } else if (!is.null(umi$index)) {
    stop_argument("`umi$index` is only for `umi$from = \"index\"`")
  }
  umi[intersect(fields, names(umi))]
}

check_max_n <- function(max_n) {
  ok <- is.numeric(max_n) && length(max_n) == 1L && !is.na(max_n) && max_n >= 0 &&
    (max_n < 1 || max_n == trunc(max_n))
  if (!ok) {
    stop_argument("`max_n` must be Inf, a whole number >= 0, or a fraction between 0 and 1")
  }
  invisible(max_n)
}

check_unpaired <- function(unpaired, paired) {
  if (is.null(unpaired)) return(character())
  if (!paired) {
    stop_argument("`unpaired` is for read pairs: leave it NULL for single-end input")
  }
  check_paths(unpaired, "unpaired")
  if (length(unpaired) != 2L) {
    stop_argument("`unpaired` must be NULL or two paths: R1 and R2")
  }
  unpaired
}

# The report is written after the run, so a path that cannot be written is
# refused before the run rather than after it.
check_report <- function(report) {
  if (is.null(report)) return(invisible())
  if (!is.character(report) || length(report) != 1L || is.na(report) ||
      !grepl(".\\.json$", basename(report), ignore.case = TRUE)) {
    stop_argument("`report` must be NULL or one path ending in .json")
  }
  if (!dir.exists(dirname(report))) {
    stop(sprintf("`report` is in a folder that does not exist: %s", dirname(report)),
         call. = FALSE)
  }
  invisible(report)
}
