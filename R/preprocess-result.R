#' Summaries of a preprocessing result
#'
#' `print()` shows the result of [tolp_preprocess()] as a short summary:
#' reads in and out, what was removed and why (filters that were off and
#' removed nothing are left out), reads and bases per mate, the UMI, what
#' each trimming step removed (steps that were off and removed nothing are
#' left out) and the most common adapter tails. `format()` gives those
#' lines as a character vector.
#'
#' `summary()` returns the key figures as a one-row data frame, so the
#' results of several samples can be `rbind()`-ed into one table: `paired`,
#' `records_in`, `records_out`, `percent_kept`, `too_short`, `too_many_n`,
#' `too_long`, `low_complexity`, `bases_in`, `bases_out`, `bases_trimmed` (by all trimming steps),
#' `percent_bases_trimmed` (of `bases_in`), `percent_read_through` (of
#' the pairs, those in which read-through trimming cut a mate, taken as the
#' larger of the R1 and R2 counts; `NA` for single reads), `adapter` (each
#' mate's adapter and how it was chosen, as in `"TruSeq Adapter, Read 1
#' (overlap)"`), and of the reads (both mates) those cut where the mates'
#' overlap put the insert's end (`percent_adapter_overlap`), at an adapter
#' match (`percent_adapter_match`), at 1 to 3 adapter bases at the very
#' end (`percent_short_end`) and at a match with an indel
#' (`percent_indel`). Records are pairs for pairs, reads otherwise;
#' percentages are `NA` without input.
#'
#' `as.data.frame()` gives every figure in long form, one row each, with
#' columns `section`, `mate` (`NA` for figures of whole records), `name`
#' and `value`:
#'
#' | `section` | `name` | `value` |
#' |---|---|---|
#' | `"records"` | `"input"`, `"output"`, `"too_short"`, `"too_long"`, `"too_many_n"`, `"low_complexity"` | records |
#' | `"mates"` | `"reads_in"`, `"bases_in"`, `"reads_out"`, `"bases_out"`, `"unpaired_reads"`, `"unpaired_bases"`, `"umi_reads"` | reads or bases of the mate |
#' | `"trimmed_reads"` | the step | reads of the mate that the step cut |
#' | `"trimmed_bases"` | the step | bases it removed from them |
#' | `"adapter_cuts"` | the kind of cut | reads of the mate cut so |
#' | `"adapters"` | the tail's sequence | reads of the mate with that tail |
#'
#' @param x,object A result of [tolp_preprocess()].
#' @param row.names,optional Ignored.
#' @param ... Ignored.
#' @return `print()`: `x`, invisibly. `format()`: a character vector of
#'   lines. `summary()`: a one-row data frame. `as.data.frame()`: a data
#'   frame.
#' @name tolp_preprocess_methods
#' @md
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' runs <- list(pairs = tolp_preprocess(c(r1, r2), tempfile(fileext = c(".fq", ".fq"))),
#'              single = tolp_preprocess(r1, tempfile(fileext = ".fq"),
#'                                       adapter = "AGATCGGAAGAGC"))
#' runs$pairs
#' # One row per sample, and every figure of every sample in one table.
#' do.call(rbind, lapply(runs, summary))
#' figures <- do.call(rbind, Map(function(sample, run) cbind(sample, as.data.frame(run)),
#'                               names(runs), runs))
#' subset(figures, section == "trimmed_bases" & value > 0)
NULL

# Builds the result object from the routine's list: its column lists become
# data frames, and the call's paths and settings are kept beside them.
new_preprocess_result <- function(counts, input, output, unpaired, settings) {
  as_table <- function(columns) as.data.frame(columns, stringsAsFactors = FALSE)
  structure(list(paired = counts$paired, records = counts$records,
                 mates = as_table(counts$mates), trimming = as_table(counts$trimming),
                 adapter_used = as_table(counts$adapter_used),
                 adapter_cuts = as_table(counts$adapter_cuts),
                 adapters = as_table(counts$adapters), input = input, output = output,
                 unpaired = unpaired, report = NULL, settings = settings),
            class = "tolp_preprocess")
}

#' @rdname tolp_preprocess_methods
#' @export
print.tolp_preprocess <- function(x, ...) {
  cat(format(x), sep = "\n")
  invisible(x)
}

#' @rdname tolp_preprocess_methods
#' @export
format.tolp_preprocess <- function(x, ...) {
  records <- x$records
  unit <- if (isTRUE(x$paired)) "read pairs" else "reads"
  lines <- c(
    sprintf("tolp preprocess: %s %s in, %s out%s", format_count(records[["input"]]), unit,
            format_count(records[["output"]]), percent_label(records[["output"]], records[["input"]])),
    format_removed(x),
    format_mate_table(x$mates),
    format_unpaired(x),
    format_umi(x),
    format_adapter_used(x$adapter_used),
    format_trimming(x),
    format_adapter_cuts(x$adapter_cuts),
    format_adapter_tails(x$adapters))
  lines
}

#' @rdname tolp_preprocess_methods
#' @export
summary.tolp_preprocess <- function(object, ...) {
  records <- object$records
  mates <- object$mates
  bases_in <- sum(mates$bases_in)
  bases_trimmed <- sum(unlist(object$trimming[grep("^bases_", names(object$trimming))]))
  read_through <- NA_real_
  if (isTRUE(object$paired)) {
    step <- object$trimming[object$trimming$step == "read_through", ]
    read_through <- percent(max(step$reads_R1, step$reads_R2, 0), records[["input"]])
  }
  reads_in <- sum(mates$reads_in)
  cut_reads <- function(kinds) {
    cuts <- object$adapter_cuts
    if (is.null(cuts)) return(0)
    sum(unlist(cuts[cuts$kind %in% kinds, grep("^reads_", names(cuts)), drop = FALSE]))
  }
  data.frame(paired = isTRUE(object$paired), records_in = records[["input"]],
             records_out = records[["output"]],
             percent_kept = percent(records[["output"]], records[["input"]]),
             too_short = records[["too_short"]], too_many_n = records[["too_many_n"]],
             too_long = records[["too_long"]], low_complexity = records[["low_complexity"]],
             bases_in = bases_in, bases_out = sum(mates$bases_out),
             bases_trimmed = bases_trimmed,
             percent_bases_trimmed = percent(bases_trimmed, bases_in),
             percent_read_through = read_through,
             adapter = adapter_label(object$adapter_used),
             percent_adapter_overlap = percent(cut_reads("overlap"), reads_in),
             percent_adapter_match = percent(cut_reads(c("mates", "adapter", "partial", "short_end")),
                                             reads_in),
             percent_short_end = percent(cut_reads("short_end"), reads_in),
             percent_indel = percent(cut_reads("indel"), reads_in))
}

# "TruSeq Adapter, Read 1 (overlap)", one such per mate, "R1: ...; R2: ..."
# for pairs; a sequence stands for an adapter without a name.
adapter_label <- function(used) {
  if (is.null(used) || nrow(used) == 0L) return(NA_character_)
  what <- ifelse(nzchar(used$name), used$name, used$sequence)
  label <- ifelse(used$source %in% c("none", "off"), used$source,
                  sprintf("%s (%s)", what, used$source))
  if (nrow(used) == 1L) return(label)
  paste(sprintf("%s: %s", used$mate, label), collapse = "; ")
}

#' @rdname tolp_preprocess_methods
#' @export
as.data.frame.tolp_preprocess <- function(x, row.names = NULL, optional = FALSE, ...) {
  mates <- x$mates
  mate_figures <- setdiff(names(mates), "mate")
  trimmed <- function(kind) {
    do.call(rbind, lapply(mates$mate, function(mate) {
      figure_rows(paste0("trimmed_", kind), mate, x$trimming$step,
                  x$trimming[[paste0(kind, "_", mate)]])
    }))
  }
  rows <- rbind(
    figure_rows("records", NA_character_, names(x$records), x$records),
    figure_rows("mates", rep(mates$mate, each = length(mate_figures)),
                rep(mate_figures, times = nrow(mates)),
                as.vector(t(as.matrix(mates[mate_figures])))),
    trimmed("reads"),
    trimmed("bases"),
    adapter_cut_rows(x$adapter_cuts),
    figure_rows("adapters", x$adapters$mate, x$adapters$sequence, x$adapters$reads))
  rownames(rows) <- NULL
  rows
}

adapter_cut_rows <- function(cuts) {
  if (is.null(cuts)) return(NULL)
  columns <- grep("^reads_", names(cuts), value = TRUE)
  do.call(rbind, lapply(columns, function(column) {
    figure_rows("adapter_cuts", sub("^reads_", "", column), cuts$kind, cuts[[column]])
  }))
}

figure_rows <- function(section, mate, name, value) {
  data.frame(section = rep(section, length(value)), mate = rep(as.character(mate), length.out = length(value)),
             name = as.character(name), value = as.double(value), stringsAsFactors = FALSE)
}

# A share in percent, NA when there is nothing to share.
percent <- function(part, whole) if (whole > 0) 100 * part / whole else NA_real_

# " (12.3%)", or nothing when the whole is zero.
percent_label <- function(part, whole) {
  share <- percent(part, whole)
  if (is.na(share)) "" else sprintf(" (%.1f%%)", share)
}

# Right-aligned columns under their headers, after a left-aligned label.
format_table <- function(labels, columns, indent = "  ") {
  cells <- cbind(c("", labels), rbind(names(columns), do.call(cbind, columns)))
  widths <- apply(nchar(cells), 2, max)
  aligned <- vapply(seq_len(ncol(cells)), function(j) {
    formatC(cells[, j], width = if (j == 1L) -widths[j] else widths[j])
  }, character(nrow(cells)))
  aligned <- matrix(aligned, nrow = nrow(cells))
  paste0(indent, apply(aligned, 1, paste, collapse = "  "))
}

format_mate_table <- function(mates) {
  counts <- function(column) format_count(mates[[column]])
  format_table(mates$mate, list("reads in" = counts("reads_in"), "bases in" = counts("bases_in"),
                                "reads out" = counts("reads_out"),
                                "bases out" = counts("bases_out")))
}

removal_labels <- c(too_short = "too short", too_long = "too long", too_many_n = "too many N",
                    low_complexity = "low complexity")

# Whether the settings asked for each filter, by the reason it drops for.
filters_enabled <- function(settings) {
  c(too_short = TRUE, too_long = isTRUE(is.finite(settings$max_length)), too_many_n = TRUE,
    low_complexity = isTRUE(settings$low_complexity > 0))
}

# The records dropped for each reason; filters that were off and dropped
# nothing are left out.
format_removed <- function(x) {
  records <- x$records
  reasons <- names(removal_labels)
  shown <- filters_enabled(x$settings)[reasons] | records[reasons] > 0
  reasons <- reasons[shown]
  counts <- vapply(reasons, function(reason) {
    sprintf("%s %s%s", format_count(records[[reason]]), removal_labels[[reason]],
            percent_label(records[[reason]], records[["input"]]))
  }, character(1))
  sprintf("  removed: %s", paste(counts, collapse = ", "))
}

# Where the UMI came from and how many reads of each mate were given one.
format_umi <- function(x) {
  umi <- x$settings$umi
  if (is.null(umi)) return(character())
  source <- if (identical(umi$from, "index")) sprintf("the index reads %s", umi$index)
            else umi$from
  skipped <- if (isTRUE(umi$skip > 0)) sprintf(" after %s skipped", format_count(umi$skip)) else ""
  mates <- x$mates
  sprintf("  UMI: %s bases of %s%s, given to %s", format_count(umi$length), source, skipped,
          paste(sprintf("%s %s reads", mates$mate, format_count(mates$umi_reads)),
                collapse = ", "))
}

format_unpaired <- function(x) {
  if (length(x$unpaired) == 0L) return(character())
  mates <- x$mates
  sprintf("  unpaired: %s", paste(sprintf("%s %s reads (%s bases)", mates$mate,
                                          format_count(mates$unpaired_reads),
                                          format_count(mates$unpaired_bases)),
                                  collapse = ", "))
}

trimming_labels <- c(umi = "UMI", front = "fixed 5'", tail = "fixed 3'",
                     read_through = "read-through", poly_g = "poly-G", quality_5 = "quality 5'",
                     quality_3 = "quality 3'", adapter = "adapter")

# Whether the settings asked for each step, by the step's name.
trimming_enabled <- function(x) {
  settings <- x$settings
  c(umi = isTRUE(settings$umi$from %in% c("R1", "R2")),
    front = isTRUE(any(settings$trim_front > 0)), tail = isTRUE(any(settings$trim_tail > 0)),
    read_through = isTRUE(x$paired) && !identical(settings$adapter_choice, "off"),
    poly_g = isTRUE(settings$poly_g),
    quality_5 = isTRUE(settings$quality_cutoff_5 > 0),
    quality_3 = isTRUE(settings$quality_cutoff > 0),
    adapter = length(settings$adapter) > 0L || identical(settings$adapter_choice, "detect"))
}

# Bases trimmed in all, then a row per step in the order the steps run.
format_trimming <- function(x) {
  trimming <- x$trimming
  trimmed <- summary(x)
  total <- sprintf("  trimmed: %s bases%s", format_count(trimmed$bases_trimmed),
                   if (is.na(trimmed$percent_bases_trimmed)) ""
                   else sprintf(" (%.1f%% of the input)", trimmed$percent_bases_trimmed))
  order <- match(names(trimming_labels), trimming$step)
  steps <- trimming[order[!is.na(order)], ]
  reads <- as.matrix(steps[grep("^reads_", names(steps))])
  shown <- trimming_enabled(x)[steps$step] | rowSums(reads) > 0
  steps <- steps[shown, ]
  if (nrow(steps) == 0L) return(total)
  columns <- lapply(steps[setdiff(names(steps), "step")], format_count)
  names(columns) <- sub("^(reads|bases)_(.*)$", "\\2 \\1", names(columns))
  c(total, format_table(trimming_labels[steps$step], columns, indent = "    "))
}

adapter_sources <- c(given = "given", overlap = "detected from the mates' overlap",
                     known = "detected: a known adapter", kmer = "detected from shared read ends",
                     none = "none found", off = "adapter trimming off")

# One line per mate: the adapter and how it was chosen.
format_adapter_used <- function(used) {
  if (is.null(used) || nrow(used) == 0L) return(character())
  how <- unname(adapter_sources[used$source])
  how[is.na(how)] <- used$source[is.na(how)]
  named <- ifelse(nzchar(used$name), paste0(", ", used$name), "")
  evidence <- ifelse(used$source %in% c("overlap", "known", "kmer"),
                     sprintf(", in %s of %s reads", format_count(used$reads),
                             format_count(used$sampled)), "")
  sequence <- ifelse(nzchar(used$sequence), paste0(used$sequence, " "), "")
  sprintf("  adapter %s: %s(%s%s%s)", used$mate, sequence, how, named, evidence)
}

adapter_cut_labels <- c(overlap = "mates' overlap", mates = "mates agree",
                        adapter = "whole adapter", partial = "partial at the end",
                        short_end = "1-3 bases at the end", indel = "of these, with an indel")

# Reads per kind of adapter cut; kinds no read had are left out.
format_adapter_cuts <- function(cuts) {
  if (is.null(cuts) || nrow(cuts) == 0L) return(character())
  reads <- as.matrix(cuts[grep("^reads_", names(cuts))])
  cuts <- cuts[rowSums(reads) > 0, , drop = FALSE]
  if (nrow(cuts) == 0L) return(character())
  columns <- lapply(cuts[setdiff(names(cuts), "kind")], format_count)
  names(columns) <- sub("^reads_(.*)$", "\\1 reads", names(columns))
  labels <- unname(adapter_cut_labels[cuts$kind])
  c("  adapter cut at:", format_table(labels, columns, indent = "    "))
}

format_adapter_tails <- function(adapters) {
  if (nrow(adapters) == 0L) return("  adapter tails: none")
  rows <- format_table(paste0(adapters$mate, "  ", adapters$sequence),
                       list(reads = format_count(adapters$reads)), indent = "    ")
  c("  adapter tails:", rows[-1])
}
