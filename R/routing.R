#' Convert reads between formats
#'
#' Copies input `i` to output `i`; the format of each side follows its
#' ending (`.fastq.gz`, `.fastq.zst`, `.tolp`, `.mem`, FASTA `.fa`, `.fasta`,
#' `.fna` with or without `.gz` or `.zst`, anything else plain FASTQ), and
#' inputs may also be SAM, BAM or CRAM (`.sam`, `.bam`, `.cram`); FASTA
#' inputs go to FASTA outputs only, as they have no qualities. A BAM holding
#' aligned reads is read as its reads in file order: secondary and
#' supplementary records skipped, reverse-strand reads turned back to their
#' sequenced orientation (hard-clipped bases are not in the file and cannot
#' come back). An output may be unaligned BAM (`.bam`): it keeps each read's
#' name up to the first space as the record's name, comment words `BC:Z:`,
#' `QT:Z:`, `RX:Z:` and `QX:Z:` as those tags and any other comment whole as a
#' `CO` tag; one `.bam` path given for both mates (`output = c(p, p)`) holds
#' the pairs interleaved, flagged as first and second mates. Inputs are read
#' in lock-step, so paired files stay paired; when
#' they differ in length, every output stops at the shortest input and a
#' warning names the longer ones.
#'
#' @param input Character vector of input paths.
#' @param output Character vector of output paths, one per input.
#' @inheritParams tolp_shared_params
#' @return `NULL`, invisibly.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' out <- tempfile(fileext = ".fastq")
#' tolp_convert(r1, out)
#' length(readLines(out)) / 4
tolp_convert <- function(input, output, threads = getOption("tolp.threads", 1L),
                         interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output <- mate_paths(output, "output", interleaved)
  check_paths(input, "input")
  check_paths(output, "output")
  invisible(.Call(`_tolp_rcpp_tolp_convert`, input, output, check_threads(threads)))
}

#' Split reads into numbered chunks
#'
#' Writes reads `1..chunk_size` of input `i` to
#' `<output_prefix[i]>_chunk0<suffix>`, the next `chunk_size` reads to
#' `_chunk1`, and so on; the last chunk holds the remainder.
#'
#' @inheritParams tolp_convert
#' @param output_prefix Character vector of path prefixes, one per input.
#' @param chunk_size Reads per chunk, at least 1.
#' @param output_suffix Format of the chunks: one of `"fastq"`, `"gz"`,
#'   `"zst"`, `"tolp"` or `"mem"`, or FASTA: `"fa"`, `"fa.gz"` or `"fa.zst"`.
#' @return `NULL`, invisibly.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' prefix <- file.path(tempdir(), "part")
#' tolp_chunk(r1, prefix, chunk_size = 1000)
#' list.files(tempdir(), pattern = "^part_chunk")
tolp_chunk <- function(input, output_prefix, chunk_size,
                       output_suffix = c("fastq", "gz", "zst", "tolp", "mem",
                                         "fa", "fa.gz", "fa.zst"),
                       threads = getOption("tolp.threads", 1L), interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output_prefix <- mate_paths(output_prefix, "output_prefix", interleaved)
  check_paths(input, "input")
  check_paths(output_prefix, "output_prefix")
  check_scalar(chunk_size, "chunk_size")
  output_suffix <- match.arg(output_suffix)
  invisible(.Call(`_tolp_rcpp_tolp_chunk`, input, output_prefix, output_suffix,
                  as.double(chunk_size), check_threads(threads)))
}

#' Keep the first reads, or reads at chosen positions
#'
#' With `head`, each output receives the first `head` reads of its input.
#' With `indices`, each output receives the reads at those 1-based positions,
#' once each and in input order, however `indices` is ordered or repeated.
#'
#' @inheritParams tolp_convert
#' @param head Number of leading reads to keep; give either `head` or
#'   `indices`.
#' @param indices 1-based read positions to keep.
#' @return `NULL`, invisibly.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' first <- tempfile(fileext = ".fastq")
#' tolp_slice(r1, first, head = 10)
#' picked <- tempfile(fileext = ".fastq")
#' tolp_slice(r1, picked, indices = c(5, 1, 5, 100))
#' readLines(picked)[c(1, 5, 9)]
tolp_slice <- function(input, output, head = NULL, indices = NULL,
                       threads = getOption("tolp.threads", 1L), interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output <- mate_paths(output, "output", interleaved)
  check_paths(input, "input")
  check_paths(output, "output")
  if (is.null(head) == is.null(indices)) {
    stop_argument("give exactly one of `head` and `indices`")
  }
  if (!is.null(head)) {
    check_number(head, "head", min = 1, integer = TRUE)
    zero_based <- numeric()
  } else {
    if (!is.numeric(indices) || anyNA(indices) || any(indices < 1) ||
        any(indices != trunc(indices))) {
      stop_argument("`indices` must be whole numbers >= 1")
    }
    head <- 0
    zero_based <- as.double(indices) - 1
  }
  invisible(.Call(`_tolp_rcpp_tolp_slice`, input, output, as.double(head), zero_based,
                  check_threads(threads)))
}

#' Keep an evenly spread fraction of reads
#'
#' Deterministic: of the first `N` reads, `floor(N * amount)` are kept, evenly
#' spaced (`amount = 0.5` keeps reads 2, 4, 6, ...). All inputs are sampled at
#' the same positions, so paired files stay paired.
#'
#' @inheritParams tolp_convert
#' @param amount Fraction to keep, between 0 and 1.
#' @return `NULL`, invisibly.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
#' out <- tempfile(fileext = c("_R1.fastq", "_R2.fastq"))
#' tolp_downsample(c(r1, r2), out, amount = 0.1)
#' length(readLines(out[1])) / 4
tolp_downsample <- function(input, output, amount, threads = getOption("tolp.threads", 1L),
                            interleaved = FALSE) {
  input <- mate_paths(input, "input", interleaved)
  output <- mate_paths(output, "output", interleaved)
  check_paths(input, "input")
  check_paths(output, "output")
  check_scalar(amount, "amount")
  invisible(.Call(`_tolp_rcpp_tolp_downsample`, input, output, as.double(amount),
                  check_threads(threads)))
}

#' Copy reads with a delay per read
#'
#' Behaves as [tolp_convert()] but sleeps `sleep_ms` milliseconds per read
#' position: a way to watch the engine, test interrupts and compare thread
#' counts.
#'
#' @inheritParams tolp_convert
#' @param sleep_ms Delay per read position, in milliseconds.
#' @return `NULL`, invisibly.
#' @export
#' @examples
#' r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
#' few <- tempfile(fileext = ".fastq")
#' tolp_slice(r1, few, head = 5)
#' out <- tempfile(fileext = ".fastq")
#' system.time(tolp_wait(few, out, sleep_ms = 10))
tolp_wait <- function(input, output, sleep_ms = 0, threads = getOption("tolp.threads", 1L)) {
  check_paths(input, "input")
  check_paths(output, "output")
  check_scalar(sleep_ms, "sleep_ms", integer = TRUE)
  invisible(.Call(`_tolp_rcpp_tolp_wait`, input, output, as.integer(sleep_ms),
                  check_threads(threads)))
}
