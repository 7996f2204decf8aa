# SAM, BAM and CRAM inputs read as the FASTQ they hold: by their ending, in
# file order, primary records only, reverse-strand reads turned back.
# samtools makes the files, as labs do; the tests skip without it.

samtools <- Sys.which("samtools")

run_samtools <- function(...) {
  status <- system2(samtools, shQuote(c(...)), stdout = FALSE, stderr = FALSE)
  if (status != 0) stop("samtools ", paste(c(...), collapse = " "), " failed")
}

sample_fastq <- function(dir) {
  # samtools import keeps names up to the first space.
  lines <- readLines(system.file("extdata", "sample_R1.fastq.gz", package = "tolp"))
  headers <- seq(1, length(lines), by = 4)
  lines[headers] <- sub(" .*", "", lines[headers])
  path <- file.path(dir, "sample.fastq")
  writeLines(lines, path)
  path
}

test_that("BAM, CRAM and SAM made by samtools read as the FASTQ they came from", {
  skip_if(samtools == "", "samtools is not installed")
  dir <- withr::local_tempdir()
  fastq <- sample_fastq(dir)
  bam <- file.path(dir, "reads.bam")
  run_samtools("import", "-0", fastq, "-o", bam)
  run_samtools("view", "-C", "-o", file.path(dir, "reads.cram"), bam)
  run_samtools("view", "-h", "-o", file.path(dir, "reads.sam"), bam)
  expected <- tolp_read_fastq(fastq)
  for (ending in c(".bam", ".cram", ".sam")) {
    input <- file.path(dir, paste0("reads", ending))
    expect_identical(tolp_read_fastq(input), expected, info = ending)
    for (threads in c(1L, 3L)) {
      out <- file.path(dir, paste0("from", ending, threads, ".fastq"))
      tolp_convert(input, out, threads = threads)
      expect_identical(readBin(out, "raw", 1e7), readBin(fastq, "raw", 1e7),
                       info = paste(ending, threads))
    }
  }
})

test_that("comments travel in tags, and aligned files give back their reads", {
  skip_if(samtools == "", "samtools is not installed")
  dir <- withr::local_tempdir()
  tagged <- file.path(dir, "tagged.fastq")
  writeLines(c("@r1\tBC:Z:ACGT\tRX:Z:TTGG", "ACGTA", "+", "IIIII",
               "@r2\tQT:Z:II\tBC:Z:GG", "GG", "+", "I#",
               "@r3", "T", "+", "I"), tagged)
  bam <- file.path(dir, "tagged.bam")
  run_samtools("import", "-T", "*", "-0", tagged, "-o", bam)
  out <- file.path(dir, "tagged_back.fastq")
  tolp_convert(bam, out)
  # The tags come in the reading order BC, QT, RX, QX.
  expect_identical(readLines(out)[c(1, 5, 9)],
                   c("@r1\tBC:Z:ACGT\tRX:Z:TTGG", "@r2\tBC:Z:GG\tQT:Z:II", "@r3"))

  sam <- file.path(dir, "aligned.sam")
  writeLines(c("@HD\tVN:1.6\tSO:unsorted", "@SQ\tSN:chr1\tLN:100",
               "fwd\t0\tchr1\t1\t60\t4M\t*\t0\t0\tACGG\tABCD",
               "fwd\t256\tchr1\t5\t0\t4M\t*\t0\t0\tACGG\tABCD",
               "rev\t16\tchr1\t9\t60\t5M\t*\t0\t0\tAACGN\tABCDE",
               "rev\t2064\tchr1\t20\t60\t3M\t*\t0\t0\tAAC\tABC"), sam)
  bam <- file.path(dir, "aligned.bam")
  run_samtools("view", "-b", "-o", bam, sam)
  reads <- tolp_read_fastq(bam)
  expect_identical(reads$name, c("fwd", "rev"))
  expect_identical(reads$sequence, c("ACGG", "NCGTT"))
  expect_identical(reads$quality, c("ABCD", "EDCBA"))
})

test_that("a BAM without qualities or cut short fails naming the file", {
  skip_if(samtools == "", "samtools is not installed")
  dir <- withr::local_tempdir()
  sam <- file.path(dir, "bare.sam")
  writeLines(c("@HD\tVN:1.6", "r1\t4\t*\t0\t0\t*\t*\t0\t0\tACGT\t*"), sam)
  bare <- file.path(dir, "bare.bam")
  run_samtools("view", "-b", "-o", bare, sam)
  expect_error(tolp_convert(bare, file.path(dir, "out.fastq")),
               "record without base qualities: r1")
  expect_false(file.exists(file.path(dir, "out.fastq")))

  bam <- file.path(dir, "reads.bam")
  run_samtools("import", "-0", sample_fastq(dir), "-o", bam)
  bytes <- readBin(bam, "raw", 1e7)
  cut <- file.path(dir, "cut.bam")
  writeBin(bytes[seq_len(length(bytes) - 28)], cut)
  expect_error(tolp_convert(cut, file.path(dir, "cut.fastq")), cut, fixed = TRUE)
})
