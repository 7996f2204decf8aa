reads_df <- function(name, sequence, quality) {
  data.frame(name = name, sequence = sequence, quality = quality, stringsAsFactors = FALSE)
}

# A reproducible random fragment of n bases.
fragment <- function(n, seed) {
  withr::with_seed(seed, paste(sample(c("A", "C", "G", "T"), n, replace = TRUE), collapse = ""))
}

revcomp <- function(s) {
  paste(rev(strsplit(chartr("ACGT", "TGCA", s), "")[[1]]), collapse = "")
}

write_pairs <- function(dir, r1, r2, q1 = NULL, q2 = NULL) {
  q1 <- if (is.null(q1)) strrep("I", nchar(r1)) else q1
  q2 <- if (is.null(q2)) strrep("I", nchar(r2)) else q2
  names <- paste0("p", seq_along(r1))
  c(write_fastq(reads_df(names, r1, q1), file.path(dir, "r1.fastq")),
    write_fastq(reads_df(paste0(names, "/2"), r2, q2), file.path(dir, "r2.fastq")))
}

test_that("an overlapping pair merges with and without its flanks", {
  dir <- local_dir()
  # R2's qualities a..h (scores 64 to 71) alone in a file look like
  # Phred+64, so the file is named Phred+33 to keep its scores.
  old <- tolp_options(quality_encoding = "phred33")
  on.exit(do.call(tolp_options, old))
  input <- write_pairs(dir, "ACGTACGT", "AAACGTAC", "ABCDEFGH", "abcdefgh")
  merged <- file.path(dir, "merged.fastq")
  stats <- tolp_merge_pairs(input, merged, min_overlap = 4, max_mismatch_rate = 0,
                            consensus_mode = "r1")
  expect_identical(read_fastq(merged), reads_df("p1", "ACGTACGTTT", "ABCDEFGHba"))
  expect_identical(stats, list(merged_reads = 1, unmerged_reads = 0, mean_insert_size = 10,
                               sd_insert_size = NA_real_, mean_overlap = 6,
                               mean_mismatch_rate = 0))
  tolp_merge_pairs(input, merged, min_overlap = 4, max_mismatch_rate = 0,
                   consensus_mode = "r2", include_flanks = FALSE)
  expect_identical(read_fastq(merged), reads_df("p1", "GTACGT", "hgfedc"))
})

test_that("consensus modes decide overlap positions", {
  dir <- local_dir()
  # s2 and q2 (R2 reversed and complemented) are ACGT/H5H5, CAAA/5555 and
  # CAAA/III5: full overlaps of 4, one mismatch in the last two pairs.
  input <- write_pairs(dir, c("ACGT", "AAAA", "AAAA"), c("ACGT", "TTTG", "TTTG"),
                       c("IIII", "5555", "5555"), c("5H5H", "5555", "5III"))
  merged <- file.path(dir, "merged.fastq")
  cases <- list(list("mean", c("ACGT", "AAAA", "CAAA"), c("I?I?", "5555", "???5")),
                list("MEAN", c("ACGT", "AAAA", "CAAA"), c("I?I?", "5555", "???5")),
                list("max", c("ACGT", "AAAA", "CAAA"), c("IIII", "5555", "III5")),
                list("r1", c("ACGT", "AAAA", "AAAA"), c("IIII", "5555", "5555")),
                list("r2", c("ACGT", "CAAA", "CAAA"), c("H5H5", "5555", "III5")))
  for (case in cases) {
    stats <- .Call(tolp:::`_tolp_rcpp_tolp_merge_pairs`, input, merged, character(), 4L, 0.25,
                   case[[1]], TRUE, TRUE, 1L)
    expect_identical(stats$merged_reads, 3, info = case[[1]])
    expect_identical(read_fastq(merged)$sequence, case[[2]], info = case[[1]])
    expect_identical(read_fastq(merged)$quality, case[[3]], info = case[[1]])
  }
})

test_that("insert sizes 100 and 110 give mean 105 and population sd 5", {
  dir <- local_dir()
  f1 <- fragment(100, 1)
  f2 <- fragment(110, 2)
  input <- write_pairs(dir, c(substr(f1, 1, 60), substr(f2, 1, 60)),
                       c(revcomp(substr(f1, 41, 100)), revcomp(substr(f2, 51, 110))))
  merged <- file.path(dir, "merged.fastq")
  stats <- tolp_merge_pairs(input, merged, min_overlap = 10, max_mismatch_rate = 0)
  expect_identical(stats, list(merged_reads = 2, unmerged_reads = 0, mean_insert_size = 105,
                               sd_insert_size = 5, mean_overlap = 15, mean_mismatch_rate = 0))
  expect_identical(read_fastq(merged)$sequence, c(f1, f2))
})

test_that("pairs that do not merge are counted, and written unchanged when asked", {
  dir <- local_dir()
  input <- write_pairs(dir, c("AAAAAAAA", "ACGN"), c("CCCCCCCC", "NCGT"))
  merged <- file.path(dir, "merged.fastq")
  unmerged <- file.path(dir, c("u1.fastq", "u2.fastq"))
  # An N is a mismatch even against an N, so the second pair fails too.
  stats <- tolp_merge_pairs(input, merged, min_overlap = 4, max_mismatch_rate = 0)
  expect_identical(stats, list(merged_reads = 0, unmerged_reads = 2, mean_insert_size = NA_real_,
                               sd_insert_size = NA_real_, mean_overlap = NA_real_,
                               mean_mismatch_rate = NA_real_))
  expect_identical(file.size(merged), 0)
  expect_false(any(file.exists(unmerged)))
  tolp_merge_pairs(input, merged, unmerged, min_overlap = 4, max_mismatch_rate = 0)
  expect_identical(read_fastq(unmerged[1]), read_fastq(input[1]))
  expect_identical(read_fastq(unmerged[2]), read_fastq(input[2]))
  expect_identical(file.size(merged), 0)
})

test_that("a mate whose quality is longer than its sequence stops the run", {
  dir <- local_dir()
  input <- write_pairs(dir, c("ACGTACGT", "ACGTACGT"), c("AAACGTAC", "AAACGTAC"),
                       q2 = c("IIIIIIII", "IIIIIIIII"))
  merged <- file.path(dir, "merged.fastq")
  err <- expect_tolp_error(tolp_merge_pairs(input, merged, min_overlap = 4),
                           paste0("FASTQ sequence and quality lengths differ: 8 and 9 (",
                                  input[2], ", line 8)"))
  expect_s3_class(err, "tolp_format_error")
  expect_false(file.exists(merged))
})

test_that("merge checks its arguments in order", {
  merge <- tolp:::`_tolp_rcpp_tolp_merge_pairs`
  ab <- c("a", "b")
  cases <- list(
    list("a", "", "x", 0L, 2, "avg", "input must be a character vector of length 2 (R1, R2)"),
    list(ab, "", "x", 0L, 2, "avg", "output_merged must be a non-empty string"),
    list(ab, "m", "x", 0L, 2, "avg", "output_unmerged must be length 0 or length 2"),
    list(ab, "m", ab, 0L, 2, "avg", "min_overlap must be >= 1"),
    list(ab, "m", ab, 1L, 1.5, "avg", "max_mismatch_rate must be between 0 and 1"),
    list(ab, "m", character(), 1L, -0.1, "avg", "max_mismatch_rate must be between 0 and 1"),
    list(ab, "m", character(), 1L, 1, "avg",
         "consensus_mode must be one of ('max','mean','r1','r2')"))
  for (case in cases) {
    expect_tolp_error(.Call(merge, case[[1]], case[[2]], case[[3]], case[[4]], case[[5]],
                            case[[6]], TRUE, TRUE, 1L), case[[7]])
  }
  expect_error(.Call(merge, ab, "m", character(), 1L, 0, "max", TRUE, TRUE),
               "Incorrect number of arguments (8), expecting 9", fixed = TRUE)
  expect_tolp_error(tolp_merge_pairs("a", "m"), "`input` must hold two paths: R1 and R2")
  expect_tolp_error(tolp_merge_pairs(ab, "m", "u"),
                    "`output_unmerged` must be NULL or two paths: R1 and R2")
  expect_error(tolp_merge_pairs(ab, "m", consensus_mode = "avg"), "should be one of")
  expect_tolp_error(tolp_merge_pairs(ab, "m", max_mismatch_rate = 2),
                    "max_mismatch_rate must be between 0 and 1")
  expect_tolp_error(tolp_merge_pairs(ab, "m", min_overlap = "5"),
                    "`min_overlap` must be a whole number")
})

test_that("merging the sample pairs gives the same result with 1 and 8 threads", {
  dir <- local_dir()
  merged <- file.path(dir, "merged.fastq.gz")
  unmerged <- file.path(dir, c("u1.fastq", "u2.fastq"))
  old <- tolp_options(blocksize = 101)
  on.exit(do.call(tolp_options, old))
  results <- list()
  files <- expect_same_files_across_threads(function(threads) {
    results[[as.character(threads)]] <<- tolp_merge_pairs(
      c(sample_r1(), sample_r2()), merged, unmerged, consensus_mode = "mean", threads = threads)
  }, c(merged, unmerged), threads = c(1L, 8L))
  expect_identical(results[["1"]], results[["8"]])
  stats <- results[["1"]]
  expect_identical(stats$merged_reads + stats$unmerged_reads, 2000)
  expect_gt(stats$merged_reads, 1000)
  expect_identical(nrow(read_fastq(unmerged[1])), as.integer(stats$unmerged_reads))
  expect_gt(stats$mean_insert_size, 200)
  expect_lt(stats$mean_insert_size, 300)
})
