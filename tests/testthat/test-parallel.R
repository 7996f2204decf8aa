# Runs with several threads go through the flow graph; they must write the
# same bytes as the serial engine, and fail the same way.

local_blocksize <- function(n, env = parent.frame()) {
  old <- tolp_options(blocksize = n)
  withr::defer(do.call(tolp_options, old), envir = env)
}

fastq_endings <- c(".fastq", ".fastq.gz", ".fastq.zst", ".tolp")

test_that("convert writes the same bytes and notice at 1, 2 and 4 threads", {
  local_blocksize(97)
  dir <- local_dir()
  a <- write_fastq(make_reads(1000, "a"), file.path(dir, "a.fastq"))
  b <- write_fastq(make_reads(1234, "b"), file.path(dir, "b.fastq"))
  for (ending in fastq_endings) {
    out <- file.path(dir, paste0(c("oa", "ob"), ending))
    notices <- character()
    expect_same_files_across_threads(function(threads) {
      withCallingHandlers(tolp_convert(c(a, b), out, threads = threads), warning = function(w) {
        notices <<- c(notices, conditionMessage(w))
        invokeRestart("muffleWarning")
      })
    }, out)
    expect_identical(notices,
                     rep(sprintf("tolp_run detected excess reads from inputs: 1 (paths: %s)", b), 3))
  }
})

test_that("chunk and downsample write the same files at 1, 2 and 4 threads", {
  local_blocksize(64)
  dir <- local_dir()
  r1 <- sample_r1()
  r2 <- sample_r2()
  for (suffix in c("fastq", "gz", "zst", "tolp")) {
    prefix <- file.path(dir, paste0("part_", suffix))
    ending <- c(fastq = ".fastq", gz = ".fastq.gz", zst = ".fastq.zst", tolp = ".tolp")[[suffix]]
    files <- paste0(prefix, "_chunk", 0:4, ending)
    expect_same_files_across_threads(function(threads) {
      tolp_chunk(r1, prefix, chunk_size = 450, output_suffix = suffix, threads = threads)
    }, files)
    expect_true(all(file.exists(files)))
  }
  out <- file.path(dir, c("d1.fastq.gz", "d2.tolp"))
  expect_same_files_across_threads(function(threads) {
    tolp_downsample(c(r1, r2), out, amount = 0.3, threads = threads)
  }, out)
})

test_that(".mem outputs hold the same reads at every thread count", {
  local_blocksize(50)
  input <- write_fastq(make_reads(333))
  key <- "test-parallel-out.mem"
  withr::defer(tolp_mem_remove(key))
  texts <- lapply(c(1L, 2L, 4L), function(threads) {
    tolp_mem_remove(key)
    tolp_downsample(input, key, amount = 0.5, threads = threads)
    back <- tempfile(fileext = ".fastq")
    tolp_convert(key, back, threads = 1)
    readLines(back)
  })
  expect_identical(texts[[2]], texts[[1]])
  expect_identical(texts[[3]], texts[[1]])
  expect_identical(length(texts[[1]]), 166L * 4L)
})

test_that("a failing parallel run removes its outputs and reports the reader's message", {
  local_blocksize(10)
  dir <- local_dir()
  bad <- file.path(dir, "bad.fastq")
  write_fastq(make_reads(95), bad)
  cat("oops\nA\n+\nI\n", file = bad, append = TRUE)
  out <- file.path(dir, "out.tolp")
  for (threads in c(2L, 4L)) {
    expect_tolp_error(tolp_convert(bad, out, threads = threads),
                      paste0("Invalid FASTQ read name: oops (", bad, ", line 381)"))
    expect_false(file.exists(out))
  }
})
