# Concatenation through the exported function and its .Call routine.

test_that("concat writes the inputs one after the other at any thread count", {
  dir <- local_dir()
  a <- write_fastq(make_reads(3, "a"), file.path(dir, "a.fastq"))
  b <- file.path(dir, "b.fastq.gz")
  tolp_convert(write_fastq(make_reads(2, "b")), b)
  out <- file.path(dir, "out.fastq")
  for (threads in c(1L, 4L)) {
    unlink(out)
    expect_null(tolp_concat(c(a, b), out, threads = threads))
    expect_identical(read_fastq(out), rbind(make_reads(3, "a"), make_reads(2, "b")))
  }
})

test_that("container outputs get blocks of the blocksize across inputs", {
  old <- tolp_options(blocksize = 4)
  withr::defer(do.call(tolp_options, old))
  dir <- local_dir()
  a <- write_fastq(make_reads(3, "a"), file.path(dir, "a.fastq"))
  b <- write_fastq(make_reads(6, "b"), file.path(dir, "b.fastq"))
  out <- file.path(dir, "out.tolp")
  expect_same_files_across_threads(function(threads) tolp_concat(c(a, b), out, threads), out)
  key <- "test-concat.mem"
  withr::defer(tolp_mem_remove(key))
  for (threads in c(1L, 4L)) {
    tolp_mem_remove(key)
    tolp_concat(c(out, a), key, threads = threads)
    listing <- tolp_mem_list()
    expect_identical(listing$n_reads[listing$mem_key == key], 12)
    back <- file.path(dir, "back.fastq")
    tolp_convert(key, back, threads = 1)
    expect_identical(read_fastq(back),
                     rbind(make_reads(3, "a"), make_reads(6, "b"), make_reads(3, "a")))
  }
})

test_that("concat checks its arguments in order", {
  routine <- tolp:::`_tolp_rcpp_tolp_concat`
  expect_tolp_error(.Call(routine, character(), "", 1L), "output must be a non-empty string")
  expect_tolp_error(.Call(routine, character(), "x.fastq", 4L),
                    "tolp_concat requires at least one input file")
  expect_error(tolp_concat(character(), "x.fastq"), "`input` must be a character vector")
  expect_error(tolp_concat("a.fastq", c("x", "y")), "`output` must be a single path")
  expect_error(tolp_concat("a.fastq", "x", threads = 0), "`threads` must be a whole number >= 1")
})

test_that("a missing input leaves an existing output untouched", {
  dir <- local_dir()
  a <- write_fastq(make_reads(3), file.path(dir, "a.fastq"))
  missing <- file.path(dir, "missing.fastq")
  out <- write_fastq(make_reads(2, "old"), file.path(dir, "out.fastq"))
  before <- readLines(out)
  for (threads in c(1L, 2L, 4L)) {
    expect_tolp_error(tolp_concat(c(a, missing), out, threads),
                      paste0("plain open failed: ", missing, ": No such file or directory"))
    expect_identical(readLines(out), before)
  }
})

test_that("inputs without reads create an empty output at every thread count", {
  dir <- local_dir()
  empty <- write_fastq(make_reads(0), file.path(dir, "empty.fastq"))
  for (threads in c(1, 4)) {
    out <- file.path(dir, paste0("out", threads, ".fastq"))
    writeLines("an older file", out)
    tolp_concat(c(empty, empty), out, threads = threads)
    expect_identical(file.size(out), 0)
    tolp_concat(empty, file.path(dir, "out.tolp"), threads = threads)
    expect_identical(file.size(file.path(dir, "out.tolp")), 16)
  }
})
