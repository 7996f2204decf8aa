# Unaligned BAM outputs, read back by samtools: reads, qualities and
# comment tags come back as they were written, and a pair written to one
# path is flagged as mates.

skip_without_samtools <- function() {
  skip_if(Sys.which("samtools") == "", "samtools is not on PATH")
}

samtools_lines <- function(...) {
  system2("samtools", c(...), stdout = TRUE, stderr = FALSE)
}

test_that("FASTQ converted to BAM gives back names, sequences and qualities", {
  skip_without_samtools()
  dir <- withr::local_tempdir()
  reads <- make_reads(300, length = 30L)
  fastq <- write_fastq(reads, file.path(dir, "in.fastq"))
  for (threads in c(1L, 3L)) {
    bam <- file.path(dir, paste0("out", threads, ".bam"))
    tolp_convert(fastq, bam, threads = threads)
    back <- file.path(dir, "back.fastq")
    samtools_lines("fastq", "-0", back, bam)
    expect_identical(read_fastq(back), reads)
  }
})

test_that("comments in tag form come back from samtools fastq -T byte for byte", {
  skip_without_samtools()
  dir <- withr::local_tempdir()
  fastq <- file.path(dir, "tags.fastq")
  writeLines(c("@r1\tBC:Z:ACGT\tQT:Z:IIII", "ACGTAC", "+", "IIIIII",
               "@r2\tRX:Z:GGTA\tQX:Z:FFFF", "TTTT", "+", "#5?I",
               "@r3\tBC:Z:AC\tQT:Z:II\tRX:Z:GG\tQX:Z:FF", "G", "+", "~",
               "@r4", "CCA", "+", "!!!"), fastq)
  bam <- file.path(dir, "tags.bam")
  tolp_convert(fastq, bam)
  back <- file.path(dir, "back.fastq")
  samtools_lines("fastq", "-T", "BC,QT,RX,QX", "-0", back, bam)
  expect_identical(readBin(back, "raw", 1e4), readBin(fastq, "raw", 1e4))
  # No record needed the whole comment as CO.
  expect_false(any(grepl("\tCO:Z:", samtools_lines("view", bam))))
})

test_that("a pair written to one BAM is flagged as first and second mates", {
  skip_without_samtools()
  dir <- withr::local_tempdir()
  r1 <- make_reads(40, prefix = "p", length = 12L)
  r2 <- make_reads(40, prefix = "p", length = 9L)
  in1 <- write_fastq(r1, file.path(dir, "r1.fastq"))
  in2 <- write_fastq(r2, file.path(dir, "r2.fastq"))
  bam <- file.path(dir, "pairs.bam")
  tolp_convert(c(in1, in2), c(bam, bam), threads = 2L)
  fields <- strsplit(samtools_lines("view", bam), "\t")
  flags <- vapply(fields, function(f) as.integer(f[2]), integer(1))
  expect_identical(flags, rep(c(77L, 141L), 40))
  expect_identical(vapply(fields, `[`, "", 10), as.vector(rbind(r1$sequence, r2$sequence)))
  stats <- samtools_lines("flagstat", bam)
  expect_true(any(grepl("^40 \\+ 0 read1", stats)))
  expect_true(any(grepl("^40 \\+ 0 read2", stats)))
  # Mates come back into two files.
  out1 <- file.path(dir, "out1.fastq")
  out2 <- file.path(dir, "out2.fastq")
  samtools_lines("fastq", "-1", out1, "-2", out2, "-n", bam)
  expect_identical(read_fastq(out1), r1)
  expect_identical(read_fastq(out2), r2)
})

test_that("a BAM output of a FASTA input is refused and not created", {
  dir <- withr::local_tempdir()
  fasta <- file.path(dir, "in.fa")
  writeLines(c(">r1", "ACGT"), fasta)
  bam <- file.path(dir, "out.bam")
  expect_error(tolp_convert(fasta, bam), "needs base qualities")
  expect_false(file.exists(bam))
})
