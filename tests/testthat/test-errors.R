test_that("engine failures arrive as classed conditions with the calling R call", {
  missing <- tempfile(fileext = ".fastq")
  out <- tempfile(fileext = ".fastq")
  err <- tryCatch(tolp_convert(missing, out), error = function(e) e)
  expect_identical(conditionMessage(err),
                   paste0("plain open failed: ", missing, ": No such file or directory"))
  expect_identical(class(err), c("tolp_open_error", "tolp_error",
                                 "<not available>", "C++Error", "error", "condition"))
  expect_identical(names(unclass(err)), c("message", "call", "cppstack", "path"))
  expect_identical(err$path, missing)
  expect_identical(conditionCall(err)[[1]], as.name("tolp_convert"))
  expect_false(file.exists(out))
})

test_that("argument conversion errors carry Rcpp's messages", {
  convert <- tolp:::`_tolp_rcpp_tolp_convert`
  expect_tolp_error(.Call(convert, list("a"), "b", 1L),
                    "Expecting a string vector: [type=list; required=STRSXP].")
  expect_tolp_error(.Call(convert, "a", "b", c(1L, 2L)), "Expecting a single value: [extent=2].")
  expect_error(.Call(convert, "a", "b"), "Incorrect number of arguments")
})

test_that("NA paths reach the engine as the text NA", {
  expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_convert`, NA_character_,
                          tempfile(), 1L), "plain open failed: NA: No such file or directory")
})

test_that("malformed input fails and leaves no partial output", {
  dir <- local_dir()
  good <- paste0("@r", 0:9, "\nACGT\n+\nIIII")
  input <- file.path(dir, "bad.fastq")
  writeLines(c(good, "not a name", "A", "+", "I"), input)
  out <- file.path(dir, "out.fastq")
  old <- tolp_options(blocksize = 4)
  on.exit(do.call(tolp_options, old))
  expect_tolp_error(tolp_convert(input, out),
                    paste0("Invalid FASTQ read name: not a name (", input, ", line 41)"))
  expect_false(file.exists(out))
})

test_that("an unwritable output fails with the path", {
  input <- write_fastq(make_reads(3))
  out <- file.path(tempfile(), "no", "such", "out.fastq")
  expect_tolp_error(tolp_convert(input, out),
                    paste0("Failed to open ", out, ": the folder ", dirname(out),
                           " does not exist"))
})

test_that("an output that is one of the inputs is refused and the input kept", {
  dir <- local_dir()
  input <- write_fastq(make_reads(5), file.path(dir, "in.fastq"))
  before <- readBin(input, "raw", file.size(input))
  expect_tolp_error(tolp_convert(input, input), paste0("output path is also an input: ", input))
  linked <- file.path(dir, "link.fastq")
  file.symlink(input, linked)
  expect_tolp_error(tolp_convert(input, linked),
                    paste0("output path is also an input: ", linked))
  expect_identical(readBin(input, "raw", file.size(input)), before)
})

test_that("a read error is not taken for the end of the input", {
  dir <- local_dir()
  err <- tryCatch(tolp_convert(dir, file.path(dir, "out.fastq")), error = function(e) e)
  expect_match(conditionMessage(err), paste0("^plain read failed: ", dir), fixed = FALSE)
  expect_false(file.exists(file.path(dir, "out.fastq")))
})

test_that("fifo paths are refused", {
  input <- write_fastq(make_reads(2))
  expect_tolp_error(tolp_convert(input, "x.fifo"), "FIFO outputs are unavailable on this platform")
  expect_tolp_error(tolp_convert("x.fifo", tempfile()),
                    "FIFO inputs are unavailable on this platform")
  expect_false(file.exists("x.fifo"))
})
