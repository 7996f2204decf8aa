# tolp_preprocess()'s UMI, fixed trimming, maximum length and
# low-complexity filter through R: what each does to the reads and names,
# and how it is counted.

# Reproducible random bases, one string of each length.
steps_bases <- function(lengths, seed, bases = c("A", "C", "G", "T")) {
  withr::with_seed(seed, vapply(lengths, function(n) {
    paste(sample(bases, n, replace = TRUE), collapse = "")
  }, character(1)))
}

# Pairs with Casava names; R1 and R2 of A and C only and G and T only, so
# no mates overlap and read-through leaves them alone.
write_umi_pairs <- function(dir, r1, r2, index = NULL) {
  n <- length(r1)
  name <- sprintf("M1:7:FC:1:1101:%d:5", seq_len(n))
  fastq <- function(mate, sequence) {
    data.frame(name = paste(name, sprintf("%d:N:0:ACGT", mate)), sequence = sequence,
               quality = strrep("I", nchar(sequence)), stringsAsFactors = FALSE)
  }
  paths <- c(write_fastq(fastq(1, r1), file.path(dir, "in_R1.fastq")),
             write_fastq(fastq(2, r2), file.path(dir, "in_R2.fastq")))
  if (!is.null(index)) paths[3] <- write_fastq(fastq(3, index), file.path(dir, "in_I1.fastq"))
  paths
}

test_that("a UMI goes into both mates' names and off the mate it came from only", {
  dir <- local_dir()
  r1 <- steps_bases(c(60, 60, 60), seed = 1, bases = c("A", "C"))
  r2 <- steps_bases(c(60, 60, 60), seed = 2, bases = c("G", "T"))
  index <- steps_bases(c(10, 10, 10), seed = 3)
  input <- write_umi_pairs(dir, r1, r2, index)
  output <- file.path(dir, c("out_R1.fastq", "out_R2.fastq"))
  cases <- list(
    list(umi = list(from = "R1", length = 8), umi_of = substr(r1, 1, 8), cut = c(8, 0)),
    list(umi = list(from = "R1", length = 6, skip = 2), umi_of = substr(r1, 3, 8),
         cut = c(8, 0)),
    list(umi = list(from = "R2", length = 5), umi_of = substr(r2, 1, 5), cut = c(0, 5)),
    list(umi = list(from = "index", length = 7, skip = 1, index = input[3]),
         umi_of = substr(index, 2, 8), cut = c(0, 0)))
  for (case in cases) {
    info <- case$umi$from
    x <- tolp_preprocess(input[1:2], output, adapter = FALSE, min_length = 0, umi = case$umi)
    name <- sprintf("M1:7:FC:1:1101:%d:5_%s", 1:3, case$umi_of)
    for (mate in 1:2) {
      written <- read_fastq(output[mate])
      expect_identical(written$name, paste(name, sprintf("%d:N:0:ACGT", mate)), info = info)
      expect_identical(written$sequence, substring(list(r1, r2)[[mate]], case$cut[mate] + 1),
                       info = info)
    }
    expect_identical(x$mates$umi_reads, c(3, 3), info = info)
    umi <- x$trimming[x$trimming$step == "umi", ]
    expect_identical(c(umi$bases_R1, umi$bases_R2), 3 * case$cut, info = info)
    expect_identical(x$settings$umi, utils::modifyList(list(from = "", length = 0, skip = 0),
                                                       case$umi), info = info)
  }
})

test_that("a read shorter than its UMI drops its record whole, as too short", {
  dir <- local_dir()
  input <- write_umi_pairs(dir, c("ACACACACAC", "ACACA"), c("GTGTGTGTGT", "GTGTGTGTGT"))
  output <- file.path(dir, c("out_R1.fastq", "out_R2.fastq"))
  unpaired <- file.path(dir, c("single_R1.fastq", "single_R2.fastq"))
  x <- tolp_preprocess(input, output, adapter = FALSE, min_length = 0, unpaired = unpaired,
                       umi = list(from = "R1", length = 4, skip = 2))
  expect_identical(x$records, c(input = 2, output = 1, too_short = 1, too_long = 0,
                                too_many_n = 0, low_complexity = 0))
  expect_identical(read_fastq(output[1])$sequence, "ACAC")
  # Not even the mate with bases enough is kept apart: it has no UMI.
  expect_identical(file.size(unpaired), c(0, 0))
  expect_identical(x$mates$umi_reads, c(1, 1))
})

test_that("fixed trims cut each mate first, and no base is counted twice", {
  dir <- local_dir()
  insert <- steps_bases(rep(40, 4), seed = 4)
  adapter <- "AGATCGGAAGAGCACACGTC"
  reads <- data.frame(name = paste0("r", 1:4), sequence = paste0(insert, adapter),
                      quality = strrep("I", 60), stringsAsFactors = FALSE)
  output <- file.path(dir, "out.fastq")
  x <- tolp_preprocess(write_fastq(reads, file.path(dir, "in.fastq")), output,
                       adapter = "AGATCGGAAGAGC", trim_front = 3, trim_tail = 5, min_length = 0)
  # The adapter's start, what the tail cut left of it, is still found.
  expect_identical(read_fastq(output)$sequence, substr(insert, 4, 40))
  trimming <- x$trimming
  bases <- stats::setNames(trimming$bases_R1, trimming$step)
  expect_identical(bases[c("front", "tail", "adapter")], c(front = 12, tail = 20, adapter = 60))
  expect_identical(sum(bases), x$mates$bases_in - x$mates$bases_out)

  # Two numbers: R1's and R2's.
  r1 <- steps_bases(rep(50, 3), seed = 5, bases = c("A", "C"))
  r2 <- steps_bases(rep(50, 3), seed = 6, bases = c("G", "T"))
  output <- file.path(dir, c("out_R1.fastq", "out_R2.fastq"))
  x <- tolp_preprocess(write_umi_pairs(dir, r1, r2), output, adapter = FALSE,
                       trim_front = c(2, 0), trim_tail = c(0, 7), min_length = 0)
  expect_identical(read_fastq(output[1])$sequence, substr(r1, 3, 50))
  expect_identical(read_fastq(output[2])$sequence, substr(r2, 1, 43))
  fixed <- x$trimming[x$trimming$step %in% c("front", "tail"), ]
  expect_identical(fixed$bases_R1, c(6, 0))
  expect_identical(fixed$bases_R2, c(0, 21))
  expect_identical(x$settings$trim_front, c(2, 0))
})

test_that("max_length and low_complexity drop what they judge, a pair when either mate fails", {
  dir <- local_dir()
  plain1 <- steps_bases(rep(40, 4), seed = 7)
  plain2 <- steps_bases(rep(40, 4), seed = 8)
  # Pair 2's R2 is 45 bases long; pair 3's R1 is low in complexity; pair 4
  # has both, and counts as too long.
  r1 <- c(plain1[1:2], strrep("AAAAAAAACC", 4), strrep("AAAAAAAACC", 4))
  r2 <- c(plain2[1], paste0(plain2[2], "ACGTA"), plain2[3], paste0(plain2[4], "ACGTA"))
  input <- write_umi_pairs(dir, r1, r2)
  output <- file.path(dir, c("out_R1.fastq", "out_R2.fastq"))
  unpaired <- file.path(dir, c("single_R1.fastq", "single_R2.fastq"))
  x <- tolp_preprocess(input, output, adapter = FALSE, max_length = 42,
                       low_complexity = 0.3, unpaired = unpaired)
  expect_identical(x$records, c(input = 4, output = 1, too_short = 0, too_long = 2,
                                too_many_n = 0, low_complexity = 1))
  expect_identical(read_fastq(output[1])$sequence, r1[1])
  expect_identical(read_fastq(unpaired[1])$sequence, r1[2])
  expect_identical(read_fastq(unpaired[2])$sequence, r2[3])
  # A fixed trim comes first: 3 bases off the end leave R2 short enough.
  x <- tolp_preprocess(input, output, adapter = FALSE, max_length = 42, trim_tail = 3)
  expect_identical(x$records[["too_long"]], 0)
  lines <- format(tolp_preprocess(input, output, adapter = FALSE, max_length = 42,
                                  low_complexity = 0.3))
  expect_identical(lines[2], paste("  removed: 0 too short (0.0%), 2 too long (50.0%),",
                                   "0 too many N (0.0%), 1 low complexity (25.0%)"))
})

test_that("every new step at once: counts add up, names agree, 1 and 4 threads the same", {
  dir <- local_dir()
  input <- c(sample_r1(), sample_r2())
  output <- file.path(dir, c("out_R1.fastq.gz", "out_R2.fastq.gz"))
  unpaired <- file.path(dir, c("single_R1.fastq", "single_R2.fastq"))
  report <- file.path(dir, "all.json")
  results <- list()
  expect_same_files_across_threads(function(threads) {
    results[[length(results) + 1L]] <<- tolp_preprocess(
      input, output, adapter = "AGATCGGAAGAGC", umi = list(from = "R1", length = 8, skip = 1),
      trim_front = c(2, 1), trim_tail = 1, max_length = 137, min_length = 100,
      low_complexity = 0.7, quality_cutoff = 30, unpaired = unpaired, report = report,
      threads = threads)
  }, c(output, unpaired, report), threads = c(1L, 4L))
  expect_identical(results[[2]], results[[1]])
  x <- results[[1]]
  records <- x$records
  expect_identical(records[["input"]], sum(records[-1]))
  for (reason in c("output", "too_short", "too_long", "low_complexity")) {
    expect_gt(records[[reason]], 0, label = reason)
  }
  expect_identical(x$mates$umi_reads, c(2000, 2000))
  removed <- vapply(c("R1", "R2"), function(mate) sum(x$trimming[[paste0("bases_", mate)]]), 1)
  expect_true(all(x$mates$bases_in - removed >= x$mates$bases_out + x$mates$unpaired_bases))
  written <- lapply(output, read_fastq)
  expect_identical(sub(" .*", "", written[[1]]$name), sub(" .*", "", written[[2]]$name))
  expect_true(all(grepl("^[^ ]+_[ACGTN]{8} ", written[[1]]$name)))
  expect_true(all(nchar(written[[2]]$sequence) <= 137))

  back <- jsonlite::read_json(report)
  expect_identical(back$settings$umi, list(from = "R1", length = 8L, skip = 1L))
  expect_identical(back$settings$trim_front, list(2L, 1L))
  expect_identical(back$settings$trim_tail, list(1L))
  expect_identical(back$settings$max_length, 137L)
  expect_equal(unlist(back$records), records)
  expect_equal(sapply(back$mates, function(mate) mate$umi_reads), c(2000, 2000))
  expect_equal(back$data$all$too_long, records[["too_long"]])
  expect_equal(back$data$all$low_complexity, records[["low_complexity"]])

  lines <- format(x)
  expect_true("  UMI: 8 bases of R1 after 1 skipped, given to R1 2,000 reads, R2 2,000 reads" %in%
                lines)
  steps <- trimws(substr(lines, 1, 16))
  expect_identical(steps[steps %in% c("UMI", "fixed 5'", "fixed 3'", "read-through")],
                   c("UMI", "fixed 5'", "fixed 3'", "read-through"))
})
