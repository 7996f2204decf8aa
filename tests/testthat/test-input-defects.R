# Faulty and unusual FASTQ input through the exported functions, serial and
# parallel: CR LF text reads as the LF text, a file cut inside its last
# record fails naming the file and the line, a bad record in a pair names
# the file it is in, and compressed content under a plain name converts as
# what it is.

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
