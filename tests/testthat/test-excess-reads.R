# Unequal inputs are not an error where they are not checked as mates: the
# run stops at the shortest input, its outputs stay, and an R warning names
# the inputs that had reads left over.

# Two inputs of 10 and 12 reads, and for each operation that reports excess
# reads a call on them, the warning it gives and the files it writes.
excess_cases <- function(dir) {
  a <- write_fastq(make_reads(10, "a"), file.path(dir, "a.fastq"))
  b <- write_fastq(make_reads(12, "b"), file.path(dir, "b.fastq"))
  out <- file.path(dir, c("oa.fastq", "ob.fastq"))
  notice <- function(operation) {
    sprintf("%s detected excess reads from inputs: 1 (paths: %s)", operation, b)
  }
  list(
    list(name = "convert", outputs = out, message = notice("tolp_run"),
         run = function(threads) tolp_convert(c(a, b), out, threads = threads)),
    list(name = "run_r", outputs = out[1], message = notice("tolp_run_r"),
         run = function(threads) {
           tolp_run_r(c(a, b), function(reads, positions) stats::setNames(list(reads$read1), out[1]),
                      threads = threads)
         }),
    list(name = "summary", outputs = character(), message = notice("tolp_run"),
         run = function(threads) tolp_summary(c(a, b), threads = threads, check_pairs = FALSE)))
}

expect_outputs_complete <- function(case, info) {
  for (path in case$outputs) {
    expect_identical(nrow(read_fastq(path)), 10L, info = info)
  }
}

test_that("the notice is an R warning that handlers catch, and the outputs stay", {
  dir <- local_dir()
  for (case in excess_cases(dir)) {
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", case$name, threads)
      unlink(case$outputs)
      w <- tryCatch({ case$run(threads); NULL }, warning = function(w) w)
      expect_s3_class(w, "simpleWarning")
      expect_identical(conditionMessage(w), case$message, info = info)
      expect_null(conditionCall(w), info = info)
      expect_outputs_complete(case, info)

      unlink(case$outputs)
      expect_warning(case$run(threads), case$message, fixed = TRUE, info = info)
      expect_outputs_complete(case, info)
      unlink(case$outputs)
      expect_silent(suppressWarnings(case$run(threads)))
      expect_outputs_complete(case, info)
    }
  }
})

test_that("a muffled notice lets the operation return its value", {
  dir <- local_dir()
  summary_case <- excess_cases(dir)[[3]]
  qc <- withCallingHandlers(summary_case$run(1L),
                            warning = function(w) invokeRestart("muffleWarning"))
  expect_s3_class(qc, "tolp_summary")
  expect_equal(qc$basic_stats_R1$total_sequences, 10)
  expect_equal(qc$basic_stats_R2$total_sequences, 10)
})

test_that("options(warn = 2) turns the notice into an error after the outputs are written", {
  dir <- local_dir()
  withr::local_options(warn = 2)
  for (case in excess_cases(dir)) {
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", case$name, threads)
      unlink(case$outputs)
      err <- tryCatch({ case$run(threads); NULL }, error = function(e) e)
      expect_s3_class(err, "error")
      expect_identical(conditionMessage(err), paste("(converted from warning)", case$message),
                       info = info)
      expect_outputs_complete(case, info)
    }
  }
  # The session goes on: the next run is unaffected.
  expect_silent(tolp_convert(file.path(dir, "a.fastq"), file.path(dir, "again.fastq")))
})
