#' Read FASTQ reads into R
#'
#' Reads one path of any format tolp reads (`.fastq`, `.fastq.gz`,
#' `.fastq.zst`, `.tolp`, a `.mem` key, FASTA, SAM, BAM or CRAM) through the
#' engine and returns its reads in file order. A BAM holding aligned reads
#' is read as its reads in file order: secondary and supplementary records
#' skipped, reverse-strand reads turned back to their sequenced orientation
#' (hard-clipped bases are not in the file and cannot come back). A
#' record's name is its QNAME, followed by its `CO` tag after a space, or
#' else by its `BC`, `QT`, `RX` and `QX` tags after tabs, as
#' `samtools fastq -T BC,QT,RX,QX` writes them.
#'
#' With `as = "data.frame"` every byte of the file comes back as it is,
#' except the qualities of a Phred+64 FASTQ input, which come back as
#' Phred+33 (see `quality_encoding`). The
#' Bioconductor classes store sequences as a `DNAStringSet`, which holds the
#' IUPAC letters and `-`, `+`, `.`: lower-case letters become upper case,
#' and a read with any other letter is an error that names it (read such
#' files as a data frame). Qualities are kept as their characters, read as
#' Phred+33 by `PhredQuality` and `FastqQuality`: a Phred+64 input gives a
#' `FastqQuality` of its converted scores, where `ShortRead::readFastq()`
#' keeps the Phred+64 characters in an `SFastqQuality`; both give the same
#' numeric scores.
#'
#' @inheritParams tolp_convert
#' @param input One input path.
#' @param quality_encoding How the qualities of a FASTQ text input are read,
#'   for this call only: `"auto"`, `"phred33"` or `"phred64"`, as
#'   [tolp_options()] describes; by default the option's value.
#' @param n Number of leading reads to read; `NULL` for all.
#' @param as What to return: `"data.frame"`, with character columns `name`
#'   (the whole header line after `@`), `sequence` and `quality`;
#'   `"ShortReadQ"` (package ShortRead), with the header as `id`; or
#'   `"QualityScaledDNAStringSet"` (package Biostrings), with the header as
#'   names.
#' @return The reads, as the class `as` names.
#' @seealso [tolp_write_fastq()] for the way back, [tolp_run_r()] to work on
#'   files too large to hold in memory, block by block.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' reads <- tolp_read_fastq(r1, n = 100)
#' str(reads)
#' if (requireNamespace("ShortRead", quietly = TRUE)) {
#'   tolp_read_fastq(r1, n = 100, as = "ShortReadQ")
#' }
tolp_read_fastq <- function(input, n = NULL,
                            as = c("data.frame", "ShortReadQ", "QualityScaledDNAStringSet"),
                            threads = getOption("tolp.threads", 1L),
                            quality_encoding = tolp_options()$quality_encoding) {
  check_one_path(input, "input")
  if (!is.null(n)) check_number(n, "n", min = 1, integer = TRUE)
  as <- match.arg(as)
  check_class_package(as)
  old <- tolp_options(quality_encoding = quality_encoding)
  on.exit(do.call(tolp_options, old), add = TRUE)
  blocks <- list()
  tolp_run_r(input, function(reads, positions) {
    blocks[[length(blocks) + 1L]] <<- reads$read1
    NULL
  }, max_reads = n, threads = threads)
  column <- function(name) as.character(unlist(lapply(blocks, `[[`, name), use.names = FALSE))
  reads_as(column("name"), column("seq"), column("qual"), as)
}

#' Write reads from R to a file of any format
#'
#' Writes `x` to `output`, whose format follows its ending as for
#' [tolp_convert()]. The reads go to a temporary plain FASTQ file first and
#' tolp's writers then copy it to `output`, so every format, the temporary
#' name until success and a `.mem` key (appended to when it exists) behave
#' as for any other operation.
#'
#' A name, sequence or quality may not be missing or contain a newline or a
#' carriage return, and each quality is as long as its sequence and made of
#' the characters `!` to `~` (all that FASTQ readers take as scores); the
#' reads are checked before anything is written. Reads without qualities (every
#' quality empty, as [tolp_read_fastq()] returns the reads of a FASTA file)
#' go through a temporary FASTA file instead, and can be written to FASTA
#' outputs (`.fa`, `.fasta`, `.fna`) only.
#'
#' @inheritParams tolp_convert
#' @param x The reads: a data frame with character columns `name` (the
#'   header after `@`), `sequence` and `quality` (`seq` and `qual`, as
#'   [tolp_run_r()] hands them out, are accepted too); a `ShortReadQ`, whose
#'   `id` is the header; or a `QualityScaledDNAStringSet`, whose names are
#'   the headers. Qualities are written as their characters, unchanged.
#' @param output One output path.
#' @return `output`, invisibly.
#' @seealso [tolp_read_fastq()]
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' reads <- tolp_read_fastq(r1, n = 100)
#' reads$name <- paste(reads$name, "checked")
#' out <- tolp_write_fastq(reads, tempfile(fileext = ".fastq.zst"))
#' head(tolp_read_fastq(out)$name, 3)
tolp_write_fastq <- function(x, output, threads = getOption("tolp.threads", 1L)) {
  check_one_path(output, "output")
  columns <- reads_columns(x, "`x`")
  if (is.null(columns)) {
    stop_argument(paste("`x` must be a data frame with columns name, sequence and quality,",
                        "a ShortReadQ or a QualityScaledDNAStringSet"))
  }
  fasta <- without_qualities(columns)
  check_writable_reads(columns, fasta)
  plain <- tempfile("tolp-write-", fileext = if (fasta) ".fa" else ".fastq")
  on.exit(unlink(plain), add = TRUE)
  con <- file(plain, "wb")
  tryCatch({
    if (length(columns$name) > 0L) {
      records <- if (fasta) {
        paste0(">", columns$name, "\n", columns$sequence)
      } else {
        paste0("@", columns$name, "\n", columns$sequence, "\n+\n", columns$quality)
      }
      writeLines(records, con, useBytes = TRUE)
    }
  }, finally = close(con))
  # The qualities go out as they were given, whatever they look like.
  old <- tolp_options(quality_encoding = "phred33")
  on.exit(do.call(tolp_options, old), add = TRUE)
  tolp_convert(plain, output, threads = threads)
  invisible(output)
}

check_one_path <- function(x, arg) {
  check_paths(x, arg)
  if (length(x) != 1L) stop_argument(sprintf("`%s` must be one path", arg))
}

# The checks the engine makes on reads an R function returns, made here
# because these reads reach the engine as FASTQ text, where a line break
# would shift every later line.
# Reads whose bases carry no qualities at all: some sequence is not empty
# and every quality is (reads of zero length still fit FASTQ).
without_qualities <- function(columns) {
  any(nzchar(columns$sequence)) && !any(nzchar(columns$quality))
}

check_writable_reads <- function(columns, fasta = FALSE) {
  for (column in names(columns)) {
    values <- columns[[column]]
    if (anyNA(values)) {
      stop_argument(sprintf("`x` column '%s' is missing in row %d", column,
                            which(is.na(values))[1]))
    }
    row <- grep("[\r\n]", values, useBytes = TRUE)[1]
    if (!is.na(row)) {
      first <- regmatches(values[row], regexpr("[\r\n]", values[row], useBytes = TRUE))
      stop_argument(sprintf("`x` column '%s' contains %s in row %d", column,
                            if (first == "\n") "a newline" else "a carriage return", row))
    }
  }
  if (fasta) return(invisible())
  row <- which(nchar(columns$sequence, "bytes") != nchar(columns$quality, "bytes"))[1]
  if (!is.na(row)) {
    stop_argument(sprintf("`x` row %d has sequence and quality strings with different lengths",
                          row))
  }
  # What the FASTQ readers accept as a quality character, so that what is
  # written can be read back.
  row <- which(grepl("[^\\x21-\\x7e]", columns$quality, perl = TRUE, useBytes = TRUE))[1]
  if (!is.na(row)) {
    stop_argument(sprintf("`x` row %d has a quality character outside '!' to '~'", row))
  }
}
