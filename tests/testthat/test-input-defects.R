# Faulty and unusual FASTQ input through the exported functions, serial and
# parallel: CR LF text reads as the LF text, a file cut inside its last
# record fails naming the file and the line, a malformed record is a format
# error naming the file and the line, empty lines at the end of a file are
# no records, a bad record in a pair names the file it is in, reads from R
# whose lengths differ are refused as arguments, and compressed content
# under a plain name converts as what it is.

fastq_lines <- function(reads) {
  c(rbind(paste0("@", reads$name), reads$sequence, "+", reads$quality))
}

fastq_string <- function(reads, eol = "\n") paste0(fastq_lines(reads), eol, collapse = "")

write_text <- function(text, path, compress = FALSE) {
  con <- if (compress) gzfile(path, "wb") else file(path, "wb")
  on.exit(close(con))
  writeBin(charToRaw(text), con)
  path
}

file_bytes <- function(path) readBin(path, "raw", file.size(path))

# `text` with every "<NUL>" made a NUL byte, which no R string can hold.
write_with_nul <- function(text, path, compress = FALSE) {
  parts <- lapply(strsplit(text, "<NUL>", fixed = TRUE)[[1]], charToRaw)
  bytes <- parts[[1]]
  for (part in parts[-1]) bytes <- c(bytes, as.raw(0), part)
  con <- if (compress) gzfile(path, "wb") else file(path, "wb")
  on.exit(close(con))
  writeBin(bytes, con)
  path
}

test_that("CR LF text converts and summarises as the LF text", {
  dir <- local_dir()
  reads <- make_reads(3000, length = 30L)
  lf <- write_text(fastq_string(reads), file.path(dir, "lf.fastq"))
  crlf <- write_text(fastq_string(reads, "\r\n"), file.path(dir, "crlf.fastq"))
  crlf_gz <- write_text(fastq_string(reads, "\r\n"), file.path(dir, "crlf.fastq.gz"), TRUE)
  for (threads in c(1L, 4L)) {
    for (input in c(crlf, crlf_gz)) {
      out <- file.path(dir, "out.fastq")
      tolp_convert(input, out, threads = threads)
      expect_identical(file_bytes(out), file_bytes(lf))
      expect_identical(tolp_summary(input, threads = threads), tolp_summary(lf, threads = threads))
    }
  }
})

test_that("a file cut inside its last record fails naming the file and the line", {
  dir <- local_dir()
  reads <- make_reads(3000, length = 30L)
  text <- fastq_string(reads)
  # The last record is 7 + 31 + 2 + 31 bytes: name, sequence, "+", quality.
  cuts <- list(list(what = "after the sequence", drop = 33L, line = 11998L),
               list(what = "inside the quality", drop = 11L, line = 12000L))
  out <- file.path(dir, "out.fastq")
  for (cut in cuts) {
    cut_text <- substr(text, 1L, nchar(text) - cut$drop)
    for (input in c(write_text(cut_text, file.path(dir, "cut.fastq")),
                    write_text(cut_text, file.path(dir, "cut.fastq.gz"), TRUE))) {
      failure <- paste0("Incomplete FASTQ record at end of file (", input, ", line ", cut$line, ")")
      for (threads in c(1L, 4L)) {
        expect_tolp_error(tolp_convert(input, out, threads = threads), failure)
        expect_false(file.exists(out))
        expect_tolp_error(tolp_summary(input, threads = threads), failure)
      }
    }
  }
  # Only the final newline missing: the last record is whole.
  input <- write_text(substr(text, 1L, nchar(text) - 1L), file.path(dir, "no_newline.fastq"))
  for (threads in c(1L, 4L)) {
    tolp_convert(input, out, threads = threads)
    expect_identical(read_fastq(out), reads)
  }
})

test_that("a bad record in the second input of a pair names that file and line", {
  dir <- local_dir()
  r1 <- write_fastq(make_reads(6), file.path(dir, "r1.fastq"))
  r2_text <- paste0(fastq_string(make_reads(2)), "oops\nA\n+\nI\n", fastq_string(make_reads(3, "x")))
  r2 <- write_text(r2_text, file.path(dir, "r2.fastq"))
  failure <- paste0("Invalid FASTQ read name: oops (", r2, ", line 9)")
  for (threads in c(1L, 4L)) {
    expect_tolp_error(tolp_summary(c(r1, r2), threads = threads), failure)
    expect_tolp_error(tolp_convert(c(r1, r2), file.path(dir, c("o1.fastq", "o2.fastq")),
                                   threads = threads), failure)
  }
})

test_that("gzip and .tolp content under a .fastq name convert as what they are", {
  dir <- local_dir()
  reads <- make_reads(3000, length = 30L)
  plain <- write_fastq(reads, file.path(dir, "plain.fastq"))
  gzip <- write_text(fastq_string(reads), file.path(dir, "gzip.fastq"), TRUE)
  tolp_convert(plain, file.path(dir, "reads.tolp"))
  container <- file.path(dir, "container.fastq")
  file.copy(file.path(dir, "reads.tolp"), container)
  for (threads in c(1L, 4L)) {
    for (input in c(gzip, container)) {
      out <- file.path(dir, "out.fastq")
      tolp_convert(input, out, threads = threads)
      expect_identical(read_fastq(out), reads, info = input)
      expect_identical(tolp_summary(input, threads = threads), tolp_summary(plain, threads = threads))
    }
  }
})

test_that("a malformed record is a format error naming the file and the line", {
  dir <- local_dir()
  before <- fastq_string(make_reads(2000, length = 30L))  # 8000 lines
  differ <- "FASTQ sequence and quality lengths differ: "
  no_plus <- "FASTQ separator line does not start with '+'"
  nul <- "NUL byte in FASTQ record"
  cases <- list(
    list("@t\nACGT\n+\nII\n", paste0(differ, "4 and 2"), 4L),
    list("@t\nACGT\n+\nIIIIII\n", paste0(differ, "4 and 6"), 4L),
    list("@t\r\nACGT\r\n+\r\nIII\r\n", paste0(differ, "4 and 3"), 4L),
    list("@t\nACGT\n-\nIIII\n", no_plus, 3L),
    list("@t\nACGT\n\nIIII\n", no_plus, 3L),
    list("@t\nACGT\nx+\nIIII\n", no_plus, 3L),
    list("@t<NUL>\nACGT\n+\nIIII\n", nul, 1L),
    list("@t\nAC<NUL>T\n+\nIIII\n", nul, 2L),
    list("@t\nACGT\n+\nII<NUL>I\n", nul, 4L),
    list("\n@t\nACGT\n+\nIIII\n", "Invalid FASTQ read name: ", 1L))
  out <- file.path(dir, "out.fastq")
  for (case in cases) {
    for (compress in c(FALSE, TRUE)) {
      input <- write_with_nul(paste0(before, case[[1]], fastq_string(make_reads(3, "x"))),
                              file.path(dir, if (compress) "in.fastq.gz" else "in.fastq"),
                              compress)
      failure <- paste0(case[[2]], " (", input, ", line ", 8000L + case[[3]], ")")
      for (threads in c(1L, 4L)) {
        for (call in list(function() tolp_convert(input, out, threads = threads),
                          function() tolp_summary(input, threads = threads),
                          function() tolp_read_fastq(input, threads = threads))) {
          err <- expect_tolp_error(call(), failure)
          expect_s3_class(err, "tolp_format_error")
          expect_false(inherits(err, "tolp_truncated_input_error"))
          expect_identical(err$path, input)
        }
        expect_false(file.exists(out))
      }
    }
  }
})

test_that("empty lines at the end of a file are no records; inside it they fail", {
  dir <- local_dir()
  reads <- make_reads(30)
  out <- file.path(dir, "out.fastq")
  for (tail in c("\n", "\n\n\n", "\r\n\r\n")) {
    for (compress in c(FALSE, TRUE)) {
      input <- write_text(paste0(fastq_string(reads), tail),
                          file.path(dir, if (compress) "in.fastq.gz" else "in.fastq"), compress)
      for (threads in c(1L, 4L)) {
        tolp_convert(input, out, threads = threads)
        expect_identical(read_fastq(out), reads)
        expect_identical(tolp_read_fastq(input), reads)
        expect_identical(tolp_summary(input, threads = threads)$basic_stats_R1,
                         tolp_summary(out, threads = threads)$basic_stats_R1)
      }
    }
  }
  inside <- write_text(paste0(fastq_string(reads), "\n\n", fastq_string(make_reads(1, "x"))),
                       file.path(dir, "inside.fastq"))
  err <- expect_tolp_error(tolp_convert(inside, out),
                           paste0("Invalid FASTQ read name:  (", inside, ", line 121)"))
  expect_s3_class(err, "tolp_format_error")
})

test_that("reads from R whose sequence and quality differ in length are refused as arguments", {
  dir <- local_dir()
  reads <- make_reads(4)
  reads$quality[3] <- "II"
  out <- file.path(dir, "out.fastq")
  err <- expect_tolp_error(tolp_write_fastq(reads, out),
                           "`x` row 3 has sequence and quality strings with different lengths")
  expect_s3_class(err, "tolp_argument_error")
  input <- write_fastq(make_reads(4))
  returned <- function(r, p) {
    r$read1$qual[2] <- "I"
    stats::setNames(list(r$read1), out)
  }
  for (threads in c(1L, 4L)) {
    err <- expect_tolp_error(
      tolp_run_r(input, returned, threads = threads),
      sprintf(paste("tolp_run_r kernel output '%s' has sequence and quality strings",
                    "with different lengths in row 2"), out))
    expect_s3_class(err, "tolp_argument_error")
    expect_false(file.exists(out))
  }
})
