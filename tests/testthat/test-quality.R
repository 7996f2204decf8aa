reads_df <- function(name, sequence, quality) {
  data.frame(name = name, sequence = sequence, quality = quality, stringsAsFactors = FALSE)
}

test_that("quality filter keeps reads at the limits and drops those past them", {
  dir <- local_dir()
  input <- write_fastq(reads_df(c("q40", "q10", "q9", "q20"), "ACGT",
                                c("IIII", "II+I", "II*I", "5555")), file.path(dir, "in.fastq"))
  out <- file.path(dir, "out.fastq")
  tolp_quality_filter(input, out, min_mean_quality = 20, max_low_q_bases = 0,
                      low_q_threshold = 10)
  expect_identical(read_fastq(out)$name, c("q40", "q10", "q20"))
  tolp_quality_filter(input, out, min_mean_quality = 20.5, max_low_q_bases = 0,
                      low_q_threshold = 10)
  expect_identical(read_fastq(out)$name, c("q40", "q10"))
  tolp_quality_filter(input, out, min_mean_quality = 0, max_low_q_bases = 1,
                      low_q_threshold = 10)
  expect_identical(read_fastq(out)$name, c("q40", "q10", "q9", "q20"))
})

test_that("one failing mate drops the pair from both outputs", {
  dir <- local_dir()
  r1 <- write_fastq(reads_df(c("a", "b", "c"), "ACGT", c("IIII", "IIII", "IIII")),
                    file.path(dir, "r1.fastq"))
  r2 <- write_fastq(reads_df(c("a", "b", "c"), c("ACGT", "ACGT", "ACGT"),
                             c("IIII", "!!!!", "II#I")), file.path(dir, "r2.fastq"))
  out <- file.path(dir, c("o1.fastq", "o2.fastq"))
  tolp_quality_filter(c(r1, r2), out, min_mean_quality = 0, max_low_q_bases = 0,
                      low_q_threshold = 10)
  expect_identical(read_fastq(out[1]), read_fastq(r1)[1, ])
  expect_identical(read_fastq(out[2]), read_fastq(r2)[1, ])
})

test_that("a mean threshold that is not a number passes the check and drops nothing", {
  dir <- local_dir()
  input <- write_fastq(reads_df(c("a", "b"), "AC", c("!!", "II")), file.path(dir, "in.fastq"))
  out <- file.path(dir, "out.fastq")
  expect_null(.Call(tolp:::`_tolp_rcpp_tolp_quality_filter`, input, out, NaN, 5L, 0L, 1L))
  expect_identical(read_fastq(out)$name, c("a", "b"))
})

test_that("quality filter checks its arguments in order", {
  filter <- tolp:::`_tolp_rcpp_tolp_quality_filter`
  cases <- list(
    list(character(), character(), 0, 0L, 0L, "input must be a character vector of length > 0"),
    list("a", c("b", "c"), -1, 0L, 0L,
         "input and output must be character vectors of the same length"),
    list("a", "b", -1, -1L, -1L, "min_mean_quality must be non-negative"),
    list("a", "b", 0, -1L, -1L, "max_low_q_bases must be non-negative"),
    list("a", "b", 0, 0L, -1L, "low_q_threshold must be non-negative"))
  for (case in cases) {
    expect_tolp_error(.Call(filter, case[[1]], case[[2]], case[[3]], case[[4]], case[[5]], 1L),
                      case[[6]])
  }
  expect_error(.Call(filter, "a", "b", 0, 0L, 0L),
               "Incorrect number of arguments (5), expecting 6", fixed = TRUE)
  input <- write_fastq(make_reads(2))
  expect_tolp_error(tolp_quality_filter(input, c("a", "b")),
                    "input and output must be character vectors of the same length")
  expect_tolp_error(tolp_quality_filter(input, "o", min_mean_quality = -1),
                    "min_mean_quality must be non-negative")
  expect_tolp_error(tolp_quality_filter(input, "o", max_low_q_bases = 1.5),
                    "`max_low_q_bases` must be a whole number")
  expect_tolp_error(tolp_quality_filter(input, "o", low_q_threshold = NA),
                    "`low_q_threshold` must be a whole number")
})

test_that("quality filter writes the same files with 1 and 8 threads", {
  dir <- local_dir()
  out <- file.path(dir, c("o1.fastq", "o2.fastq"))
  old <- tolp_options(blocksize = 97)
  on.exit(do.call(tolp_options, old))
  kept <- expect_same_files_across_threads(function(threads) {
    tolp_quality_filter(c(sample_r1(), sample_r2()), out, low_q_threshold = 25,
                        threads = threads)
  }, out, threads = c(1L, 8L))
  expect_identical(nrow(read_fastq(out[1])), nrow(read_fastq(out[2])))
  expect_lt(nrow(read_fastq(out[1])), 2000L)
  expect_gt(nrow(read_fastq(out[1])), 0L)
})
