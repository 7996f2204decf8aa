reads_of <- function(sequences, prefix) {
  data.frame(name = paste0(prefix, seq_along(sequences) - 1L), sequence = sequences,
             quality = strrep("I", nchar(sequences)), stringsAsFactors = FALSE)
}

demux_call <- function(input, formats, barcodes, max_distance = 0L, threads = 1L) {
  .Call(tolp:::`_tolp_rcpp_tolp_demux`, input, formats, barcodes, max_distance, threads)
}

count_call <- function(input, barcodes, max_distance = 0L, reverse = FALSE, threads = 1L) {
  .Call(tolp:::`_tolp_rcpp_tolp_count_barcodes`, input, barcodes, max_distance, reverse, threads)
}

counts <- function(barcode, count) {
  data.frame(barcode = barcode, count = as.double(count), stringsAsFactors = FALSE)
}

test_that("demux sends every read of a batch to the files of its barcode", {
  dir <- local_dir()
  r1 <- reads_of(c("ACAAGT", "CCCCGT", "AAA", "GGGGGG"), "a")
  r2 <- reads_of(c("TTTT", "GGGG", "CCCC", "AAAA"), "b")
  input <- c(write_fastq(r1, file.path(dir, "r1.fastq")), write_fastq(r2, file.path(dir, "r2.fastq")))
  formats <- file.path(dir, c("one_{barcode}_R1.fastq", "one_{barcode}_R2.fastq"))
  # The names (a0, b0) tell the inputs apart, so they are not checked as mates.
  tolp_demux(input, formats, c("AAAA", "CCCC"), max_distance = 1, check_pairs = FALSE)
  file <- function(label, i) file.path(dir, sprintf("one_%s_R%d.fastq", label, i))
  expect_identical(read_fastq(file("AAAA", 1)), r1[1, ])
  expect_identical(read_fastq(file("AAAA", 2)), r2[1, ])
  expect_identical(read_fastq(file("CCCC", 2)), r2[2, ], ignore_attr = TRUE)
  # A first read shorter than every barcode, and one matching none.
  expect_identical(read_fastq(file("NO_MATCH", 1)), r1[3:4, ], ignore_attr = TRUE)
  expect_identical(read_fastq(file("NO_MATCH", 2)), r2[3:4, ], ignore_attr = TRUE)
  # Every label's files exist, empty when no read went there.
  expect_identical(file.size(file(c("MULTI_MATCH", "MULTI_MATCH"), 1:2)), c(0, 0))

  # Three substitutions let ACAAGT (1 from AAAA, 3 from CCCC) match both.
  formats3 <- file.path(dir, c("three_{barcode}_R1.fastq", "three_{barcode}_R2.fastq"))
  tolp_demux(input, formats3, c("AAAA", "CCCC"), max_distance = 3, check_pairs = FALSE)
  expect_identical(read_fastq(file.path(dir, "three_MULTI_MATCH_R1.fastq"))$name, "a0")
  expect_identical(read_fastq(file.path(dir, "three_MULTI_MATCH_R2.fastq"))$name, "b0")
  expect_identical(read_fastq(file.path(dir, "three_CCCC_R2.fastq"))$name, "b1")
})

test_that("demux looks only at the start of the first read", {
  dir <- local_dir()
  r1 <- write_fastq(reads_of(c("TTTTTT", "GAAAAT"), "a"), file.path(dir, "r1.fastq"))
  r2 <- write_fastq(reads_of(c("AAAATT", "TTTTTT"), "b"), file.path(dir, "r2.fastq"))
  tolp_demux(c(r1, r2), file.path(dir, c("{barcode}_1.fq", "{barcode}_2.fq")), "AAAA",
             check_pairs = FALSE)
  expect_identical(list.files(dir, "_[12]\\.fq$"),
                   paste0(rep(c("AAAA", "MULTI_MATCH", "NO_MATCH"), each = 2), c("_1.fq", "_2.fq")))
  expect_identical(read_fastq(file.path(dir, "AAAA_1.fq")), make_reads(0))
  expect_identical(nrow(read_fastq(file.path(dir, "NO_MATCH_2.fq"))), 2L)
  # Counting finds the barcode in the second read, and anywhere in a read.
  expect_identical(tolp_count_barcodes(c(r1, r2), "AAAA"), counts("AAAA", 2))
})

test_that("only the first {barcode} of a template is replaced", {
  dir <- local_dir()
  input <- write_fastq(reads_of("ACGT", "a"), file.path(dir, "in.fastq"))
  tolp_demux(input, file.path(dir, "x_{barcode}_{barcode}.fq"), "AC")
  expect_identical(list.files(dir, "^x_"),
                   c("x_AC_{barcode}.fq", "x_MULTI_MATCH_{barcode}.fq", "x_NO_MATCH_{barcode}.fq"))
})

test_that("two equal barcodes are refused by demux, one barcode for counting", {
  dir <- local_dir()
  input <- write_fastq(reads_of(c("AAAAC", "CCCCC"), "a"), file.path(dir, "in.fastq"))
  expect_tolp_error(tolp_demux(input, file.path(dir, "d_{barcode}.fq"), c("AAAA", "CCCC", "AAAA")),
                    "barcodes must be distinct: \"AAAA\" is given more than once")
  expect_identical(list.files(dir), "in.fastq")
  expect_identical(tolp_count_barcodes(input, c("AAAA", "AAAA")),
                   counts(c("AAAA", "NO_MATCH"), c(1, 1)))
})

test_that("a barcode that cannot be part of a file name is refused before any file is touched", {
  dir <- local_dir()
  input <- write_fastq(reads_of("ACGTACGT", "a"), file.path(dir, "in.fastq"))
  out <- file.path(dir, "out")
  dir.create(out)
  # "out/{barcode}" with "../ACGT" names this file, one folder up.
  writeLines("kept", file.path(dir, "ACGT.fastq"))
  rule <- "barcodes must be upper-case IUPAC letters (ACGTURYSWKMBDHVN): "
  cases <- list(
    list(c("ACGT", "../../evil"), paste0(rule, "\"../../evil\"")),
    list("../ACGT", paste0(rule, "\"../ACGT\"")),
    list("AC GT", paste0(rule, "\"AC GT\"")),
    list("A*", paste0(rule, "\"A*\"")),
    list("ACGT/", paste0(rule, "\"ACGT/\"")),
    list("acgt", paste0(rule, "\"acgt\"")),  # reads are matched case-sensitively
    list("", "barcodes must not be empty strings"),
    list(c("ACGT", "TTGG", "ACGT"), "barcodes must be distinct: \"ACGT\" is given more than once")
  )
  for (case in cases) {
    expect_tolp_error(tolp_demux(input, file.path(out, "{barcode}.fastq"), case[[1]]), case[[2]])
    expect_identical(list.files(out, all.files = TRUE, no.. = TRUE), character(),
                     info = case[[2]])
    expect_identical(list.files(dir, recursive = TRUE, include.dirs = TRUE),
                     c("ACGT.fastq", "in.fastq", "out"), info = case[[2]])
    expect_identical(readLines(file.path(dir, "ACGT.fastq")), "kept", info = case[[2]])
  }
  # Every IUPAC code is a barcode.
  tolp_demux(input, file.path(out, "{barcode}.fastq"), c("ACGTN", "RYSWKMBDHVU"))
  expect_setequal(list.files(out), paste0(c("ACGTN", "RYSWKMBDHVU", "NO_MATCH", "MULTI_MATCH"),
                                          ".fastq"))
})

test_that("demux checks its arguments in order before opening anything", {
  dir <- local_dir()
  input <- write_fastq(reads_of("AAAA", "a"), file.path(dir, "in.fastq"))
  good <- file.path(dir, "o_{barcode}.fq")
  expect_tolp_error(demux_call(character(), character(), character(), -1L),
                    "input must be a character vector of length > 0")
  expect_tolp_error(demux_call(input, c(good, good), character(), -1L),
                    "input and output_format must be the same length")
  expect_tolp_error(demux_call(input, "plain.fq", character(), -1L),
                    "barcodes must be a character vector of length > 0")
  expect_tolp_error(demux_call(input, "plain.fq", c("AAAA", ""), -1L),
                    "barcodes must not be empty strings")
  expect_tolp_error(demux_call(input, "plain.fq", "AAAA", -1L),
                    "max_distance must be non-negative")
  expect_tolp_error(demux_call(input, file.path(dir, "reads.fastq"), "AAAA"),
                    paste0("output format must be in the form <file_prefix>{barcode}",
                           "<file_suffix>, e.g. Sample1_R1_{barcode}.fastq.zst"))
  expect_tolp_error(demux_call(input, c(good, "x.fq"), "AAAA"),
                    "input and output_format must be the same length")
  expect_identical(list.files(dir), "in.fastq")
  expect_tolp_error(tolp_demux(input, good, "AAAA", max_distance = -1),
                    "max_distance must be non-negative")
  expect_tolp_error(tolp_demux(input, good, "AAAA", max_distance = 0.5),
                    "`max_distance` must be a whole number")
  expect_tolp_error(tolp_demux(input, good, NA_character_),
                    "`barcodes` must be a character vector without NA")
  expect_tolp_error(tolp_demux(input, good, ""), "barcodes must not be empty strings")
})

test_that("at the largest max_distance a read shorter than every barcode is still no match", {
  dir <- local_dir()
  input <- write_fastq(reads_of(c("AC", "GGGG"), "a"), file.path(dir, "in.fastq"))
  tolp_demux(input, file.path(dir, "m_{barcode}.fq"), "AAAA", .Machine$integer.max)
  expect_identical(read_fastq(file.path(dir, "m_NO_MATCH.fq"))$name, "a0")
  expect_identical(read_fastq(file.path(dir, "m_AAAA.fq"))$name, "a1")
  expect_identical(tolp_count_barcodes(input, "AAAA", .Machine$integer.max),
                   counts(c("AAAA", "NO_MATCH"), c(1, 1)))
})

test_that("counting searches the reverse complement on request, labelled forward", {
  dir <- local_dir()
  input <- write_fastq(reads_of(c("TTCGTTTT", "AACGTTTT", "GGGGGG"), "a"), file.path(dir, "in.fastq"))
  expect_identical(tolp_count_barcodes(input, c("AACG", "CCCA")),
                   counts(c("NO_MATCH", "AACG"), c(2, 1)))
  expect_identical(tolp_count_barcodes(input, c("AACG", "CCCA"), search_reverse_complement = TRUE),
                   counts(c("AACG", "NO_MATCH"), c(2, 1)))
  # Barcodes of different texts in one batch: one multiple match.
  expect_identical(tolp_count_barcodes(input, c("AACG", "GGGG")),
                   counts(c("AACG", "GGGG", "NO_MATCH"), c(1, 1, 1)))
  expect_identical(tolp_count_barcodes(input, c("AACG", "TTTT")),
                   counts(c("MULTI_MATCH", "NO_MATCH", "TTTT"), c(1, 1, 1)))
})

test_that("counting has no rows for labels that never occurred", {
  dir <- local_dir()
  input <- write_fastq(reads_of(c("AAAAT", "TAAAA"), "a"), file.path(dir, "in.fastq"))
  expect_identical(tolp_count_barcodes(input, c("CCCC", "AAAA", "GGGG")), counts("AAAA", 2))
  empty <- write_fastq(make_reads(0), file.path(dir, "empty.fastq"))
  expect_identical(tolp_count_barcodes(empty, "AAAA"), counts(character(), numeric()))
})

test_that("counting checks its arguments in order", {
  input <- write_fastq(reads_of("AAAA", "a"))
  expect_tolp_error(count_call(character(), character(), -1L),
                    "input must be a character vector of length > 0")
  expect_tolp_error(count_call(input, character(), -1L),
                    "barcodes must be a character vector of length > 0")
  expect_tolp_error(count_call(input, "", -1L), "barcodes must not be empty strings")
  expect_tolp_error(count_call(input, "AAAA", -1L), "max_distance must be non-negative")
  expect_tolp_error(tolp_count_barcodes(input, "AAAA", search_reverse_complement = NA),
                    "`search_reverse_complement` must be TRUE or FALSE")
})

test_that("sample reads give the same files and counts at every thread count", {
  dir <- local_dir()
  r1 <- sample_r1()
  r2 <- sample_r2()
  barcodes <- c("AACCGGTT", "ACACGTGT", "AGAGTCTC", "ATATCGCG", "CAACTGGA", "CCTTAAGG",
                "CGATGCAT", "CTCTAGAG", "GACTTCAG", "GCGCATAT", "GGTTAACC", "GTCAGACT",
                "TAGCTAGC", "TCGATCGA", "TGCATGCA", "TTGGCCAA", "ACGTTGCA", "CAGTACTG",
                "GATCCTAG", "TCAGGTCA", "AGCTTCGA", "CTGAAGTC", "GTACCATG", "TGACGTAC")
  labels <- c(barcodes, "NO_MATCH", "MULTI_MATCH")
  paths <- file.path(dir, c(paste0(labels, "_R1.fastq"), paste0(labels, "_R2.fastq")))
  old <- tolp_options(blocksize = 97)
  on.exit(do.call(tolp_options, old), add = TRUE)
  expect_same_files_across_threads(function(threads) {
    tolp_demux(c(r1, r2), file.path(dir, c("{barcode}_R1.fastq", "{barcode}_R2.fastq")),
               barcodes, max_distance = 1, threads = threads)
  }, paths)
  # Every pair landed in exactly one label's files.
  n_pairs <- length(readLines(r1)) / 4
  written <- vapply(paths[seq_along(labels)], function(p) {
    if (file.exists(p)) nrow(read_fastq(p)) else 0L
  }, integer(1))
  expect_identical(sum(written), as.integer(n_pairs))
  expect_gt(sum(written[seq_along(barcodes)]), 0.95 * n_pairs)

  reference <- count_call(c(r1, r2), barcodes, 1L, TRUE, 1L)
  expect_identical(sum(reference$count), n_pairs)
  expect_identical(reference$count, sort(reference$count, decreasing = TRUE))
  for (threads in c(-1L, 0L, 2L, 4L)) {
    expect_identical(count_call(c(r1, r2), barcodes, 1L, TRUE, threads), reference,
                     info = sprintf("threads = %d", threads))
  }
})
