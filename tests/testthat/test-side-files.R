# Side files (the JSON report and MultiQC file of tolp_preprocess(), the
# page of tolp_report()) are outputs of the call like its reads: refused
# when they are an input or the file of an output, written whole or not at
# all, and a failure to write one fails the call and removes its outputs.

sample_r1 <- function() system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
sample_r2 <- function() system.file("extdata", "sample_R2.fastq.gz", package = "tolp")

test_that("a side file on a full disk fails the call, which leaves no file of it", {
  full <- local_full_disk()
  dir <- local_dir()
  r1 <- sample_r1()
  r2 <- sample_r2()
  out <- file.path(dir, c("a_R1.fastq.gz", "a_R2.fastq.gz"))
  lonely <- file.path(dir, c("u_R1.fastq", "u_R2.fastq"))
  qc <- tolp_summary(r1)
  cases <- list(
    list(what = "report of pairs, with unpaired outputs", path = file.path(full, "p.json"),
         call = function(path) tolp_preprocess(c(r1, r2), out, unpaired = lonely, report = path)),
    list(what = "report named as a MultiQC file", path = file.path(full, "p_mqc.json"),
         call = function(path) tolp_preprocess(r1, out[1], report = path, threads = 2)),
    list(what = "report with a .mem output", path = file.path(full, "m.json"),
         call = function(path) tolp_preprocess(r1, "side-files.mem", report = path)),
    list(what = "HTML page", path = file.path(full, "qc.html"),
         call = function(path) tolp_report(qc, path)))
  for (case in cases) {
    err <- tryCatch(case$call(case$path), error = function(e) e)
    expect_s3_class(err, "tolp_write_error")
    expect_identical(err$path, case$path, info = case$what)
    expect_match(conditionMessage(err), "No space left on device", fixed = TRUE, info = case$what)
    # Neither a partial file nor a temporary one, and no read output.
    expect_identical(list.files(full, all.files = TRUE, no.. = TRUE), "fill", info = case$what)
    expect_identical(list.files(dir), character(), info = case$what)
    expect_false("side-files.mem" %in% tolp_mem_list()$mem_key, info = case$what)
  }
})

test_that("a report that fails leaves the report that was there as it was", {
  full <- local_full_disk()
  report <- file.path(full, "p.json")
  writeLines("old", report)
  out <- file.path(local_dir(), "a.fastq")
  expect_error(tolp_preprocess(sample_r1(), out, report = report), class = "tolp_write_error")
  expect_identical(readLines(report), "old")
  expect_false(file.exists(out))
})

test_that("a report path that is an input or names an output is refused before the run", {
  dir <- local_dir()
  input <- file.path(dir, "in.json")
  file.copy(sample_r1(), input)
  out <- file.path(dir, "out.json")
  same <- function(a, b) sprintf("%s name the same file: %s", a, b)
  cases <- list(
    list(report = out, output = out,
         message = same("output[1] and report", paste(out, out, sep = ", "))),
    list(report = file.path(dir, ".", "out.json"), output = out,
         message = same("output[1] and report", paste(out, file.path(dir, ".", "out.json"),
                                                       sep = ", "))),
    list(report = file.path(dir, "x.json"), output = file.path(dir, "x_mqc.json"),
         message = same("output[1] and the MultiQC file of report",
                        paste(rep(file.path(dir, "x_mqc.json"), 2), collapse = ", "))),
    list(report = input, output = out, message = paste("output path is also an input:", input)))
  for (case in cases) {
    expect_tolp_error(tolp_preprocess(input, case$output, report = case$report), case$message)
    expect_identical(list.files(dir), "in.json", info = case$report)
  }
  expect_identical(tools::md5sum(input)[[1]], tools::md5sum(sample_r1())[[1]])
})

test_that("the HTML page may not replace a file the report reads", {
  dir <- local_dir()
  out <- file.path(dir, "clean.fastq")
  result <- tolp_preprocess(sample_r1(), out)
  for (page in c(out, sample_r1())) {
    expect_tolp_error(tolp_report(result, page), paste("output path is also an input:", page))
  }
  expect_identical(list.files(dir), "clean.fastq")
  page <- tolp_report(result, file.path(dir, "qc.html"))
  expect_match(readLines(page, n = 1L), "<!DOCTYPE html>", fixed = TRUE)
  expect_identical(list.files(dir), c("clean.fastq", "qc.html"))
})
