test_that("convert copies reads and keeps pairs in lock-step", {
  dir <- local_dir()
  a <- write_fastq(make_reads(10, "a"), file.path(dir, "a.fastq"))
  b <- write_fastq(make_reads(20, "b"), file.path(dir, "b.fastq"))
  out <- file.path(dir, c("oa.fastq", "ob.fastq"))
  expect_warning(tolp_convert(c(a, b), out),
                 sprintf("tolp_run detected excess reads from inputs: 1 (paths: %s)", b),
                 fixed = TRUE)
  expect_identical(read_fastq(out[1]), make_reads(10, "a"))
  expect_identical(read_fastq(out[2]), make_reads(10, "b"))
})

test_that("convert of an empty input creates an empty output", {
  dir <- local_dir()
  empty <- write_fastq(make_reads(0), file.path(dir, "empty.fastq"))
  out <- file.path(dir, "out.fastq")
  writeLines("left from an earlier run", out)
  tolp_convert(empty, out)
  expect_identical(file.size(out), 0)
})

test_that("chunk splits into numbered files with the remainder last", {
  dir <- local_dir()
  input <- write_fastq(make_reads(2500), file.path(dir, "in.fastq"))
  prefix <- file.path(dir, "s1")
  tolp_chunk(input, prefix, chunk_size = 1000)
  files <- paste0(prefix, "_chunk", 0:2, ".fastq")
  expect_true(all(file.exists(files)))
  expect_identical(vapply(files, function(f) nrow(read_fastq(f)), 1L, USE.NAMES = FALSE),
                   c(1000L, 1000L, 500L))
  expect_identical(do.call(rbind, lapply(files, read_fastq)), make_reads(2500))
  tolp_chunk(input, file.path(dir, "big"), chunk_size = 1e6)
  expect_identical(list.files(dir, "^big"), "big_chunk0.fastq")
})

test_that("chunk refuses bad sizes and suffixes", {
  input <- write_fastq(make_reads(3))
  for (size in c(0.5, 0, -3)) {
    expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_chunk`, input, "p", "fastq", size, 1L),
                      "chunk_size must be >= 1")
  }
  for (suffix in c("fq", "GZ")) {
    expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_chunk`, input, "p", suffix, 10, 1L),
                      paste("output_suffix must be one of",
                            "(zst, gz, fastq, fa, fa.gz, fa.zst, tolp or mem)"))
  }
  # The R functions leave ranges to the engine: one check, one message.
  expect_tolp_error(tolp_chunk(input, "p", chunk_size = 0), "chunk_size must be >= 1")
  expect_tolp_error(tolp_chunk(input, "p", chunk_size = NA), "`chunk_size` must be a number")
  expect_error(tolp_chunk(input, "p", 10, output_suffix = "fq"), "should be one of")
})

test_that("slice keeps the head or chosen positions, in input order", {
  dir <- local_dir()
  input <- write_fastq(make_reads(10), file.path(dir, "in.fastq"))
  out <- file.path(dir, "out.fastq")
  tolp_slice(input, out, head = 3)
  expect_identical(read_fastq(out)$name, c("r0", "r1", "r2"))
  tolp_slice(write_fastq(make_reads(2)), out, head = 3)
  expect_identical(nrow(read_fastq(out)), 2L)
  tolp_slice(input, out, indices = c(5, 2, 5, 99))
  expect_identical(read_fastq(out)$name, c("r1", "r4"))
  .Call(tolp:::`_tolp_rcpp_tolp_slice`, input, out, 0, numeric(), 1L)
  expect_identical(file.size(out), 0)
  tolp_slice(input, out, indices = 11)
  expect_identical(file.size(out), 0)
  expect_error(tolp_slice(input, out), "exactly one of")
  expect_error(tolp_slice(input, out, indices = 0), "`indices` must be whole numbers >= 1")
})

test_that("downsample keeps an evenly spaced share", {
  dir <- local_dir()
  input <- write_fastq(make_reads(12), file.path(dir, "in.fastq"))
  out <- file.path(dir, "out.fastq")
  cases <- list(list(0.5, paste0("r", c(1, 3, 5, 7, 9, 11))),
                list(0.25, paste0("r", c(3, 7, 11))),
                list(1, paste0("r", 0:11)))
  for (case in cases) {
    tolp_downsample(input, out, amount = case[[1]])
    expect_identical(read_fastq(out)$name, case[[2]], info = case[[1]])
  }
  tolp_downsample(input, out, amount = 0)
  expect_identical(file.size(out), 0)
  for (amount in c(1.5, -0.1)) {
    expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_downsample`, input, out, amount, 1L),
                      "amount must between 0 and 1")
  }
})

test_that("wait passes reads through and checks its delay", {
  input <- write_fastq(make_reads(4))
  out <- tempfile(fileext = ".fastq")
  tolp_wait(input, out, sleep_ms = 1)
  expect_identical(read_fastq(out), make_reads(4))
  expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_wait`, input, out, -1L, 1L),
                    "sleep_ms must be >= 0")
})

test_that("every routing operation checks input and output lengths first", {
  msg <- "input and output must be character vectors of the same length > 0"
  missing <- tempfile(fileext = ".fastq")
  calls <- list(
    quote(.Call(tolp:::`_tolp_rcpp_tolp_convert`, c(missing, missing), "o", 1L)),
    quote(.Call(tolp:::`_tolp_rcpp_tolp_convert`, character(), character(), 1L)),
    quote(.Call(tolp:::`_tolp_rcpp_tolp_chunk`, missing, character(), "gz", 5, 1L)),
    quote(.Call(tolp:::`_tolp_rcpp_tolp_slice`, missing, c("a", "b"), 1, numeric(), 1L)),
    quote(.Call(tolp:::`_tolp_rcpp_tolp_downsample`, missing, c("a", "b"), 0.5, 1L)),
    quote(.Call(tolp:::`_tolp_rcpp_tolp_wait`, missing, c("a", "b"), 0L, 1L)))
  for (call in calls) expect_tolp_error(eval(call), msg)
  expect_tolp_error(tolp_convert(c("a", "b"), "o"), msg)
  expect_tolp_error(tolp_downsample(missing, "o", amount = 2), "amount must between 0 and 1")
})

test_that("the sample reads are realistic pairs", {
  r1 <- read_fastq(sample_r1())
  r2 <- read_fastq(sample_r2())
  expect_identical(nrow(r1), 2000L)
  expect_identical(sub(" .*", "", r1$name), sub(" .*", "", r2$name))
  expect_true(all(nchar(r1$sequence) == nchar(r1$quality)))
  expect_true(any(grepl("N", r1$sequence)))
  q <- utf8ToInt(paste(r1$quality, collapse = "")) - 33L
  pos <- rep(seq_len(150), nrow(r1))
  expect_gt(mean(q[pos <= 20]), mean(q[pos > 130]))
})
