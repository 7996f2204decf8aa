first_as <- function(path) function(reads, positions) stats::setNames(list(reads$read1), path)

test_that("the function sees blocks in order with their positions", {
  old <- tolp_options(blocksize = 2)
  on.exit(do.call(tolp_options, old))
  input <- write_fastq(make_reads(5))
  for (threads in c(1L, 4L)) {
    out <- tempfile(fileext = ".fastq")
    seen <- list()
    fun <- function(reads, positions) {
      seen[[length(seen) + 1]] <<- list(rows = nrow(reads$read1), positions = positions,
                                        names = names(reads),
                                        classes = vapply(reads$read1, class, ""))
      stats::setNames(list(reads$read1), out)
    }
    tolp_run_r(input, fun, threads = threads)
    expect_identical(lapply(seen, `[[`, "rows"), list(2L, 2L, 1L))
    expect_identical(lapply(seen, `[[`, "positions"), list(c(0, 1), c(2, 3), 4))
    expect_identical(seen[[1]]$names, "read1")
    expect_identical(unname(seen[[1]]$classes), rep("character", 3))
    expect_identical(read_fastq(out), make_reads(5))
  }
})

test_that("max_reads and unequal inputs limit the rows", {
  old <- tolp_options(blocksize = 2)
  on.exit(do.call(tolp_options, old))
  input <- write_fastq(make_reads(10))
  rows <- list()
  tolp_run_r(input, function(reads, positions) { rows[[length(rows) + 1]] <<- positions; NULL },
             max_reads = 3)
  expect_identical(rows, list(c(0, 1), 2))

  a <- write_fastq(make_reads(10, "a"))
  b <- write_fastq(make_reads(12, "b"))
  total <- 0L
  expect_warning(tolp_run_r(c(a, b), function(reads, positions) {
    expect_identical(nrow(reads$read1), nrow(reads$read2))
    total <<- total + nrow(reads$read1)
    NULL
  }), sprintf("tolp_run_r detected excess reads from inputs: 1 (paths: %s)", b), fixed = TRUE)
  expect_identical(total, 10L)
})

test_that("result shapes: NULL elements, repeated paths, extra columns", {
  input <- write_fastq(make_reads(4))
  dir <- local_dir()
  a <- file.path(dir, "a.fastq")
  b <- file.path(dir, "b.tolp")
  never <- file.path(dir, "never.fastq")
  tolp_run_r(input, function(reads, positions) {
    df <- reads$read1
    extra <- data.frame(qual = df$qual, other = 1, seq = df$seq, name = df$name,
                        stringsAsFactors = FALSE)
    stats::setNames(list(df, NULL, extra, df[0, ]), c(a, b, a, never))
  })
  expect_identical(read_fastq(a), rbind(make_reads(4), make_reads(4)))
  expect_false(file.exists(b))
  expect_false(file.exists(never))
  unlink(a)
  tolp_run_r(input, function(reads, positions) NULL)
  expect_length(list.files(dir), 0)
})

test_that("bad results fail with their messages and leave no output", {
  old <- tolp_options(blocksize = 1)
  on.exit(do.call(tolp_options, old))
  input <- write_fastq(make_reads(3))
  out <- tempfile(fileext = ".fastq")
  df <- function(r) r$read1
  cases <- list(
    list(function(r, p) df(r), "tolp_run_r kernel must return NULL or a named list of data frames"),
    list(function(r, p) 42, "tolp_run_r kernel must return NULL or a named list of data frames"),
    list(function(r, p) list(df(r)), "tolp_run_r kernel must return a named list of data frames"),
    list(function(r, p) stats::setNames(list(df(r)), ""),
         "tolp_run_r kernel must return a named list of data frames"),
    list(function(r, p) stats::setNames(list(df(r)), NA_character_),
         "tolp_run_r kernel output names cannot be NA"),
    list(function(r, p) stats::setNames(list(1:3), out),
         sprintf("tolp_run_r kernel output '%s' must be a data frame", out)),
    list(function(r, p) stats::setNames(list(df(r)[, c("name", "qual")]), out),
         sprintf("tolp_run_r kernel output '%s' must contain a 'seq' column", out)),
    list(function(r, p) { d <- df(r); d$qual <- factor(d$qual); stats::setNames(list(d), out) },
         sprintf("tolp_run_r kernel output '%s' column 'qual' must be character", out)),
    list(function(r, p) { d <- df(r); d$seq <- NA_character_; stats::setNames(list(d), out) },
         sprintf("tolp_run_r kernel output '%s' cannot contain NA reads", out)),
    list(function(r, p) { d <- df(r); d$seq <- "A"; stats::setNames(list(d), out) },
         sprintf(paste("tolp_run_r kernel output '%s' has sequence and quality strings",
                       "with different lengths in row 1"), out)),
    list(function(r, p) {
      d <- df(r); d$qual[1] <- sub("^.", " ", d$qual[1]); stats::setNames(list(d), out)
    }, sprintf("tolp_run_r kernel output '%s' has a quality character outside '!' to '~' in row 1",
               out)))
  for (case in cases) {
    calls <- 0
    fun <- function(r, p) {
      calls <<- calls + 1
      if (calls == 1) stats::setNames(list(df(r)), out) else case[[1]](r, p)
    }
    for (threads in c(1L, 4L)) {
      calls <- 0
      expect_tolp_error(tolp_run_r(input, fun, threads = threads), case[[2]])
      expect_false(file.exists(out))
    }
  }
  expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_run_r`, character(), identity, 0, 1L),
                    "input must be a character vector of length > 0")
})

test_that("a line break in a returned read is refused, naming the column and the row", {
  old <- tolp_options(blocksize = 4)
  on.exit(do.call(tolp_options, old))
  input <- write_fastq(make_reads(8))
  dir <- local_dir()
  out <- file.path(dir, "out.fastq")
  # column, row, value put there, the reason in the message
  cases <- list(
    list("name", 3, "r2\nr3", "a newline"),
    list("seq", 1, "ACG\nTTTT", "a newline"),
    list("qual", 4, "IIIIIII\r", "a carriage return"),
    list("seq", 2, "ACGTAC\r\n", "a carriage return"),
    list("name", 4, "\r", "a carriage return"))
  for (case in cases) {
    column <- case[[1]]
    row <- case[[2]]
    message <- sprintf("tolp_run_r kernel output '%s' column '%s' contains %s in row %d",
                       out, column, case[[4]], row)
    for (threads in c(1L, 4L)) {
      calls <- 0
      fun <- function(reads, positions) {
        calls <<- calls + 1
        d <- reads$read1
        if (calls == 2) d[[column]][row] <- case[[3]]
        stats::setNames(list(d), out)
      }
      expect_tolp_error(tolp_run_r(input, fun, threads = threads), message)
      expect_false(file.exists(out))
    }
  }
  # Everything else a name may hold is written as it is.
  odd <- make_reads(2)
  odd$name <- c("a b\tc", "@+ x")
  tolp_run_r(write_fastq(odd), function(reads, positions) stats::setNames(list(reads$read1), out))
  expect_identical(read_fastq(out), odd)
})

test_that("an R error in the function arrives unchanged and removes the outputs", {
  old <- tolp_options(blocksize = 1)
  on.exit(do.call(tolp_options, old))
  input <- write_fastq(make_reads(5))
  out <- tempfile(fileext = ".tolp")
  for (threads in c(1L, 4L)) {
    calls <- 0
    fun <- function(reads, positions) {
      calls <<- calls + 1
      if (calls == 3) stop("third call failed")
      stats::setNames(list(reads$read1), out)
    }
    err <- tryCatch(tolp_run_r(input, fun, threads = threads), error = function(e) e)
    expect_identical(conditionMessage(err), "third call failed")
    expect_identical(class(err), c("simpleError", "error", "condition"))
    expect_false(file.exists(out))
  }
})

test_that("state kept by the function follows block order, at every thread count", {
  old <- tolp_options(blocksize = 7)
  on.exit(do.call(tolp_options, old))
  input <- write_fastq(make_reads(100))
  paths <- c(tempfile(fileext = ".fastq"), tempfile(fileext = ".tolp"))
  expect_same_files_across_threads(function(threads) {
    seen <- 0
    tolp_run_r(input, function(reads, positions) {
      expect_identical(positions[1], seen)
      seen <<- seen + nrow(reads$read1)
      d <- reads$read1
      d$name <- paste0(d$name, "_", seen)
      stats::setNames(list(d[c(TRUE, FALSE), ], d), paths)
    }, threads = threads)
  }, paths)
})
