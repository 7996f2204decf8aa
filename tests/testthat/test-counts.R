# Filtering and demultiplexing report what they did, and the counts agree
# with the files they wrote.

count_reads <- function(path) nrow(read_fastq(path))

expect_counts_match_files <- function(counts) {
  expect_s3_class(counts, "tolp_counts")
  expect_identical(sum(counts$records$records), counts$records_in)
  table <- as.data.frame(counts)
  expect_identical(table$reads, as.numeric(vapply(table$output, count_reads, 0L)))
}

test_that("the quality filter returns the records kept and dropped", {
  dir <- local_dir()
  reads <- make_reads(10)
  reads$quality[c(2, 5)] <- strrep("#", 8)   # two reads far below the mean cutoff
  input <- c(write_fastq(reads, file.path(dir, "r1.fastq")),
             write_fastq(make_reads(10, "b"), file.path(dir, "r2.fastq")))
  for (threads in c(1L, 4L)) {
    out <- file.path(dir, paste0("q", threads, c("_1.fastq", "_2.fastq")))
    # The mates' names (r0, b0) tell the inputs apart, so they are not checked as mates.
    counts <- tolp_quality_filter(input, out, min_mean_quality = 5, threads = threads,
                                  check_pairs = FALSE)
    expect_identical(counts$records, data.frame(label = c("kept", "dropped"), records = c(8, 2)))
    expect_counts_match_files(counts)
    expect_identical(counts$outputs$mate, 1:2)
  }
  expect_invisible(tolp_quality_filter(input, out, check_pairs = FALSE))
})

test_that("demultiplexing returns the records of every label, zeros included", {
  dir <- local_dir()
  r1 <- data.frame(name = paste0("a", 0:4), sequence = c("AAAATT", "AAAAGG", "CCCCTT", "GGGGTT",
                                                         "AAAACC"),
                   quality = strrep("I", 6), stringsAsFactors = FALSE)
  input <- c(write_fastq(r1, file.path(dir, "r1.fastq")),
             write_fastq(make_reads(5, "b"), file.path(dir, "r2.fastq")))
  for (threads in c(1L, 4L)) {
    formats <- file.path(dir, paste0("t", threads, c("_{barcode}_1.fq", "_{barcode}_2.fq")))
    counts <- tolp_demux(input, formats, c("AAAA", "CCCC", "TTTT"), threads = threads,
                         check_pairs = FALSE)
    expect_identical(counts$records_in, 5)
    expect_identical(counts$records$label, c("AAAA", "CCCC", "TTTT", "NO_MATCH", "MULTI_MATCH"))
    expect_identical(counts$records$records, c(3, 1, 0, 1, 0))
    expect_counts_match_files(counts)
    expect_identical(nrow(as.data.frame(counts)), 10L)
  }
  printed <- format(counts)
  expect_match(printed[1], "tolp_demux: 5 records in", fixed = TRUE)
  expect_match(printed[3], "AAAA +3 +60.0%")
})

test_that("an empty input prints without a share", {
  dir <- local_dir()
  empty <- write_fastq(make_reads(0), file.path(dir, "empty.fastq"))
  counts <- tolp_quality_filter(empty, file.path(dir, "out.fastq"))
  expect_identical(counts$records_in, 0)
  expect_false(any(grepl("NaN", format(counts))))
  expect_output(print(counts), "0 records in")
})

test_that("large counts print with separators, not scientific notation", {
  counts <- tolp:::new_tolp_counts("tolp_demux", c(AAAA = 12345678, NO_MATCH = 3e9),
                                   matrix(c("a.fq", "n.fq"), ncol = 1))
  expect_match(format(counts)[1], "3,012,345,678 records in", fixed = TRUE)
  expect_false(any(grepl("e+", format(counts), fixed = TRUE)))
})
