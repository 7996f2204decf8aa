# Phred+64 FASTQ inputs: found from their first records or given, read as
# Phred+33 by every function, and the option that says how.

# Reads with scores 2 to 40 at Phred+33, and the same file at Phred+64.
encoding_twins <- function(dir, n = 30L) {
  scores <- lapply(seq_len(n), function(i) (i * 7L + seq_len(12L) * 5L) %% 39L + 2L)
  as_text <- function(offset) vapply(scores, function(s) rawToChar(as.raw(s + offset)), "")
  reads <- make_reads(n, length = 12L)
  phred33 <- reads
  phred33$quality <- as_text(33L)
  phred64 <- reads
  phred64$quality <- as_text(64L)
  list(phred33 = write_fastq(phred33, file.path(dir, "p33.fastq")),
       phred64 = write_fastq(phred64, file.path(dir, "p64.fastq")),
       reads33 = phred33, reads64 = phred64)
}

local_quality_encoding <- function(value, env = parent.frame()) {
  old <- tolp_options(quality_encoding = value)
  withr::defer(do.call(tolp_options, old), envir = env)
}

test_that("a Phred+64 file reads as its Phred+33 twin, found or given", {
  twins <- encoding_twins(local_dir())
  gz <- file.path(dirname(twins$phred64), "p64.fastq.gz")
  con <- gzfile(gz, "wb")
  writeLines(readLines(twins$phred64), con)
  close(con)
  for (input in c(twins$phred64, gz)) {
    expect_identical(tolp_read_fastq(input), twins$reads33)
    expect_identical(tolp_read_fastq(input, quality_encoding = "phred64"), twins$reads33)
    # Given as Phred+33, every byte stays.
    expect_identical(tolp_read_fastq(input, quality_encoding = "phred33"), twins$reads64)
  }
  expect_identical(tolp_read_fastq(twins$phred33), twins$reads33)
  # The argument holds for its call only.
  expect_identical(tolp_options()$quality_encoding, "auto")
  local_quality_encoding("phred33")
  expect_identical(tolp_read_fastq(twins$phred64), twins$reads64)
  expect_identical(tolp_read_fastq(twins$phred64, quality_encoding = "auto"), twins$reads33)
  expect_identical(tolp_options()$quality_encoding, "phred33")
})

test_that("quality_encoding round-trips through tolp_options and refuses other values", {
  old <- tolp_options(quality_encoding = "phred64")
  on.exit(do.call(tolp_options, old))
  expect_identical(old, list(quality_encoding = "auto"))
  expect_identical(tolp_options()$quality_encoding, "phred64")
  expect_identical(tolp_options(quality_encoding = "phred33", blocksize = 100),
                   list(quality_encoding = "phred64", blocksize = 65535L))
  do.call(tolp_options, list(quality_encoding = "auto", blocksize = 65535L))
  expect_identical(tolp_options()[c("blocksize", "quality_encoding")],
                   list(blocksize = 65535L, quality_encoding = "auto"))
  message <- '`quality_encoding` must be "auto", "phred33" or "phred64"'
  for (bad in list("solexa", "Phred64", 64L, NA_character_, c("auto", "phred33"), NULL)) {
    expect_tolp_error(tolp_options(quality_encoding = bad), message)
    expect_tolp_error(tolp_read_fastq(sample_r1(), quality_encoding = bad), message)
  }
  expect_identical(tolp_options()$quality_encoding, "auto")
  expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_options`, "quality_encoding", 65L, TRUE),
                    "quality_encoding must be 0 (auto), 33 (phred33) or 64 (phred64)")
})

test_that("a conversion of a Phred+64 file writes Phred+33", {
  twins <- encoding_twins(local_dir())
  dir <- dirname(twins$phred64)
  out <- file.path(dir, c("out.fastq", "out.fastq.zst"))
  # A path named twice in a row is one interleaved input, so the second
  # output comes from its own run.
  tolp_convert(twins$phred64, out[1])
  tolp_convert(twins$phred64, out[2])
  expect_identical(read_fastq(out[1]), twins$reads33)
  expect_identical(readLines(out[1]), readLines(twins$phred33))
  local_quality_encoding("phred33")
  expect_identical(tolp_read_fastq(out[2]), twins$reads33)
  tolp_convert(twins$phred64, out[1])
  expect_identical(readLines(out[1]), readLines(twins$phred64))
})

test_that("tolp_write_fastq keeps qualities that look like Phred+64", {
  twins <- encoding_twins(local_dir())
  out <- file.path(dirname(twins$phred64), "written.fastq.gz")
  tolp_write_fastq(twins$reads64, out)
  expect_identical(tolp_read_fastq(out, quality_encoding = "phred33"), twins$reads64)
})

test_that("summaries give the same scores for a Phred+64 file however it is named", {
  twins <- encoding_twins(local_dir())
  reference <- tolp_summary(twins$phred33)
  expect_identical(tolp_summary(twins$phred64), reference)
  # phred33 = FALSE takes 64 from the file's own bytes, as it always did.
  expect_identical(tolp_summary(twins$phred64, phred33 = FALSE), reference)
  expect_identical(tolp_summary_detail(twins$phred64, phred33 = FALSE),
                   tolp_summary_detail(twins$phred33))
})

test_that("a character below Phred+64 in a Phred+64 input fails naming file and line", {
  twins <- encoding_twins(local_dir())
  mixed <- twins$reads64
  mixed$quality[30] <- sub("^.", "#", mixed$quality[30])
  path <- write_fastq(mixed, file.path(dirname(twins$phred64), "mixed.fastq"))
  # Among the first records the low character makes the file Phred+33.
  expect_identical(tolp_read_fastq(path), mixed)
  message <- paste0("FASTQ quality character '#' is below the Phred+64 range; the input is ",
                    "read as Phred+64, as quality_encoding says (", path, ", line 120)")
  err <- expect_tolp_error(tolp_read_fastq(path, quality_encoding = "phred64"), message)
  expect_s3_class(err, "tolp_format_error")
  out <- file.path(dirname(path), "never.fastq")
  local_quality_encoding("phred64")
  expect_tolp_error(tolp_convert(path, out), message)
  expect_false(file.exists(out))
})

test_that("ShortRead's numeric scores of a Phred+64 file equal tolp's", {
  skip_if_not_installed("ShortRead")
  twins <- encoding_twins(local_dir())
  ours <- tolp_read_fastq(twins$phred64, as = "ShortReadQ")
  theirs <- ShortRead::readFastq(twins$phred64)
  expect_s4_class(Biostrings::quality(ours), "FastqQuality")
  expect_s4_class(Biostrings::quality(theirs), "SFastqQuality")
  expect_identical(methods::as(Biostrings::quality(ours), "matrix"),
                   methods::as(Biostrings::quality(theirs), "matrix"))
  expect_identical(as.character(ShortRead::sread(ours)), as.character(ShortRead::sread(theirs)))
})
