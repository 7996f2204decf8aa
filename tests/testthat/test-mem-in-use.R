# A .mem key that a running job reads or writes is in use: the R function
# of tolp_run_r can neither remove it nor write to it (nor read a key the
# run writes), at any thread count.

in_use <- function(key) paste("mem key in use by a running job:", key)

mem_keys <- function() sort(tolp_mem_list()$mem_key)

reads_of <- function(key) {
  copy <- tempfile(fileext = ".fastq")
  on.exit(unlink(copy))
  tolp_convert(key, copy)
  read_fastq(copy)
}

# A run over `in.mem`-like keys of this test, removed when the test ends.
local_mem_run <- function(env = parent.frame()) {
  keys <- paste0("in-use-", c("in", "out", "copy", "kept"), ".mem")
  names(keys) <- c("input", "output", "copy", "kept")
  withr::defer(tolp_mem_remove(keys), envir = env)
  old <- tolp_options(blocksize = 5)
  withr::defer(do.call(tolp_options, old), envir = env)
  tolp_mem_remove(keys)
  tolp_convert(write_fastq(make_reads(20)), keys[["input"]])
  keys
}

test_that("a function that removes or writes the run's input fails the run, which undoes its outputs", {
  keys <- local_mem_run()
  other <- write_fastq(make_reads(3, "x"))
  tolp_convert(other, keys[["kept"]])
  out <- tempfile(fileext = ".tolp")
  attempts <- list(remove = function() tolp_mem_remove(keys[["input"]]),
                   write = function() tolp_convert(other, keys[["input"]]))
  for (attempt in names(attempts)) {
    for (threads in c(1L, 4L)) {
      calls <- 0
      fun <- function(reads, positions) {
        calls <<- calls + 1
        if (calls == 2) attempts[[attempt]]()
        stats::setNames(list(reads$read1, reads$read1, reads$read1),
                        c(out, keys[["output"]], keys[["kept"]]))
      }
      info <- sprintf("%s, threads = %d", attempt, threads)
      expect_tolp_error(tolp_run_r(keys[["input"]], fun, threads = threads),
                        in_use(keys[["input"]]))
      expect_identical(reads_of(keys[["input"]]), make_reads(20), info = info)
      expect_false(file.exists(out), info = info)
      expect_false(keys[["output"]] %in% mem_keys(), info = info)
      expect_identical(reads_of(keys[["kept"]]), make_reads(3, "x"), info = info)
    }
  }
})

# Reading a key that a run writes is refused; waits (up to 10 s) until it is.
wait_until_in_use <- function(key) {
  copy <- tempfile(fileext = ".fastq")
  on.exit(unlink(copy))
  for (i in seq_len(10000)) {
    refused <- tryCatch({ tolp_convert(key, copy); FALSE },
                        error = function(e) identical(conditionMessage(e), in_use(key)))
    if (refused) return(invisible(TRUE))
    Sys.sleep(0.001)
  }
  invisible(FALSE)
}

test_that("a function that catches the refusals lets the run finish with its output", {
  keys <- local_mem_run()
  other <- write_fastq(make_reads(3, "x"))
  # What the function tries on every call, and the error each one meets;
  # reading the run's input beside it is allowed.
  attempts <- list(
    list(function() tolp_mem_remove(keys[["input"]]), in_use(keys[["input"]])),
    list(function() tolp_convert(other, keys[["input"]]), in_use(keys[["input"]])),
    list(function() tolp_convert(other, keys[["output"]]), in_use(keys[["output"]])),
    list(function() tolp_convert(keys[["output"]], tempfile(fileext = ".fastq")),
         in_use(keys[["output"]])),
    list(function() tolp_mem_remove(keys[["output"]]), in_use(keys[["output"]])),
    list(function() tolp_convert(keys[["input"]], keys[["copy"]]), NULL))
  for (threads in c(1L, 4L)) {
    tolp_mem_remove(keys[c("output", "copy")])
    errors <- list()
    fun <- function(reads, positions) {
      out <- stats::setNames(list(reads$read1), keys[["output"]])
      # The output key is opened when the first block's reads are routed,
      # which with threads may come after the function has the next block.
      if (positions[1] == 0) return(out)
      wait_until_in_use(keys[["output"]])
      for (attempt in attempts) {
        message <- tryCatch({ attempt[[1]](); NULL }, error = conditionMessage)
        errors[length(errors) + 1] <<- list(message)
      }
      out
    }
    tolp_run_r(keys[["input"]], fun, threads = threads)
    info <- sprintf("threads = %d", threads)
    expected <- rep(lapply(attempts, `[[`, 2), 3)  # three blocks after the first
    expect_identical(errors, expected, info = info)
    expect_identical(reads_of(keys[["output"]]), make_reads(20), info = info)
    expect_identical(reads_of(keys[["input"]]), make_reads(20), info = info)
    expect_identical(reads_of(keys[["copy"]]), do.call(rbind, rep(list(make_reads(20)), 3)),
                     info = info)
  }
  # Once the run is over its keys are free again.
  expect_identical(tolp_mem_remove(keys[c("input", "output")]), c(TRUE, TRUE))
})
