# Long runs report how far they have read, only when wanted, and a bar never
# changes what a run writes.

test_that("the bar is wanted in interactive sessions unless turned off", {
  cases <- list(list(NULL, interactive()), list(FALSE, FALSE), list(TRUE, TRUE))
  for (case in cases) {
    withr::local_options(tolp.progress = case[[1]])
    expect_identical(tolp:::progress_wanted(), case[[2]], info = format(case[[1]]))
  }
})

test_that("a forced bar shows the share of the input read and closes with the run", {
  dir <- local_dir()
  input <- write_fastq(make_reads(3000, length = 60L), file.path(dir, "in.fastq"))
  withr::local_options(cli.progress_show_after = 0, cli.dynamic = FALSE)
  old <- tolp_options(blocksize = 100)
  on.exit(do.call(tolp_options, old), add = TRUE)
  for (threads in c(1L, 4L)) {
    # Long enough (about 3 s at either thread count) for several polls.
    sleep_ms <- if (threads == 1L) 1 else 4
    quiet <- file.path(dir, paste0("quiet", threads, ".fastq.gz"))
    shown <- file.path(dir, paste0("shown", threads, ".fastq.gz"))
    withr::with_options(list(tolp.progress = FALSE), {
      expect_silent(tolp_wait(input, quiet, sleep_ms = 0, threads = threads))
    })
    text <- withr::with_options(list(tolp.progress = TRUE), {
      capture.output(tolp_wait(input, shown, sleep_ms = sleep_ms, threads = threads),
                     type = "message")
    })
    expect_true(any(grepl("%", text)), info = threads)
    expect_identical(readBin(shown, "raw", 1e6), readBin(quiet, "raw", 1e6))
    expect_null(tolp:::.progress$id)
  }
})

test_that("a failing run closes its bar too", {
  dir <- local_dir()
  bad <- file.path(dir, "bad.fastq")
  writeLines(c(readLines(write_fastq(make_reads(500))), "not a name", "A", "+", "I"), bad)
  withr::local_options(tolp.progress = TRUE, cli.progress_show_after = 0, cli.dynamic = FALSE)
  old <- tolp_options(blocksize = 50)
  on.exit(do.call(tolp_options, old), add = TRUE)
  suppressMessages(expect_error(tolp_wait(bad, file.path(dir, "o.fastq"), sleep_ms = 2),
                                "Invalid FASTQ read name"))
  expect_null(tolp:::.progress$id)
})
