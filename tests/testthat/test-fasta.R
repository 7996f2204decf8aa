# FASTA files in and out: records joined from wrapped lines, written one
# line per sequence in every text encoding, and refused by the operations
# that read qualities.

fasta_formats <- c(".fa", ".fasta.gz", ".FNA.zst")

read_text <- function(path) {
  con <- if (grepl("gz$", path)) gzfile(path, "rb") else file(path, "rb")
  on.exit(close(con))
  readLines(con)
}

test_that("one-line FASTA converts byte for byte, wrapped FASTA to one line", {
  dir <- withr::local_tempdir()
  one_line <- file.path(dir, "one.fa")
  text <- c(">r1 first read", "ACGTTTGG", ">r2", "", ">r3", "ACGT")
  writeLines(text, one_line)
  wrapped <- file.path(dir, "wrapped.fasta")
  writeLines(c(">r1 first read", "ACGT", "TTGG", ">r2", ">r3", "AC", "", "GT"), wrapped)
  for (ending in fasta_formats) {
    for (input in c(one_line, wrapped)) {
      out <- file.path(dir, paste0("out", ending))
      tolp_convert(input, out)
      back <- file.path(dir, "back.fa")
      tolp_convert(out, back)
      expect_identical(readBin(back, "raw", 1e4), readBin(one_line, "raw", 1e4))
    }
  }
  reads <- tolp_read_fastq(wrapped)
  expect_identical(reads$name, c("r1 first read", "r2", "r3"))
  expect_identical(reads$sequence, c("ACGTTTGG", "", "ACGT"))
  expect_identical(reads$quality, c("", "", ""))
})

test_that("FASTQ reads go to FASTA without their qualities, from R too", {
  dir <- withr::local_tempdir()
  reads <- make_reads(5)
  fastq <- file.path(dir, "in.fastq")
  tolp_write_fastq(reads, fastq)
  fasta <- file.path(dir, "out.fa.gz")
  tolp_convert(fastq, fasta)
  expect_identical(read_text(fasta), as.vector(rbind(paste0(">", reads$name), reads$sequence)))
  back <- tolp_read_fastq(fasta)
  expect_identical(back$sequence, reads$sequence)
  expect_identical(back$quality, rep("", 5))
  rewritten <- file.path(dir, "rewritten.fna.zst")
  tolp_write_fastq(back, rewritten)
  expect_identical(tolp_read_fastq(rewritten), back)
})

test_that("FASTA faults name the file and the line", {
  dir <- withr::local_tempdir()
  cases <- list(
    list(text = c("ACGT", ">r1"), message = "does not start with '>': ACGT \\(.*bad.fa, line 1\\)"),
    list(text = c(">r1", "A", "> x"), message = "header without a name \\(.*bad.fa, line 3\\)")
  )
  for (case in cases) {
    path <- file.path(dir, "bad.fa")
    writeLines(case$text, path)
    expect_error(tolp_convert(path, file.path(dir, "out.fa")), case$message,
                 class = "tolp_format_error")
    expect_false(file.exists(file.path(dir, "out.fa")))
  }
})

test_that("operations that read qualities refuse a FASTA input by name", {
  dir <- withr::local_tempdir()
  fasta <- file.path(dir, "reads.fa")
  writeLines(c(">r1", "ACGTACGT"), fasta)
  no_qualities <- paste0("has no qualities: ", fasta)
  expect_error(tolp_summary(fasta), no_qualities, fixed = TRUE, class = "tolp_argument_error")
  expect_error(tolp_quality_filter(fasta, file.path(dir, "f.fastq")), no_qualities,
               fixed = TRUE, class = "tolp_argument_error")
  expect_error(tolp_preprocess(fasta, file.path(dir, "p.fastq"), adapter = "AGATCGGAAGAGC"),
               no_qualities, fixed = TRUE, class = "tolp_argument_error")
  # Writing FASTA reads to FASTQ would make records without qualities.
  expect_error(tolp_convert(fasta, file.path(dir, "c.fastq.gz")), no_qualities, fixed = TRUE,
               class = "tolp_argument_error")
  expect_identical(list.files(dir), "reads.fa")
})

test_that("operations without qualities give FASTA what they give FASTQ, as FASTA", {
  dir <- withr::local_tempdir()
  fastq <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
  fasta <- file.path(dir, "reads.fa")
  tolp_convert(fastq, fasta)
  # Each runs on one input into output paths of one ending.
  runs <- list(
    slice = function(input, out) tolp_slice(input, out("s"), indices = c(5, 1, 900)),
    downsample = function(input, out) tolp_downsample(input, out("d"), 0.25),
    trim = function(input, out) tolp_trim_adapters(input, out("t"), adapters = "TAGCTAGC"),
    concat = function(input, out) tolp_concat(c(input, input), out("c")),
    demux = function(input, out) tolp_demux(input, out("x_{barcode}"), c("TAGCTAGC", "CTCTAGAG"))
  )
  for (name in names(runs)) {
    from_fastq <- runs[[name]](fastq, function(stem) file.path(dir, paste0("q_", stem, ".fastq")))
    from_fasta <- runs[[name]](fasta, function(stem) file.path(dir, paste0("a_", stem, ".fa.gz")))
    if (name == "demux") from_fasta$outputs$output <- from_fastq$outputs$output <- NULL
    expect_identical(from_fasta, from_fastq, label = name)
  }
  for (made in list.files(dir, pattern = "^a_")) {
    twin <- sub("\\.fa\\.gz$", ".fastq", sub("^a_", "q_", made))
    expected <- tolp_read_fastq(file.path(dir, twin))
    expected$quality <- rep("", nrow(expected))
    expect_identical(tolp_read_fastq(file.path(dir, made)), expected, label = made)
  }
  expect_length(list.files(dir, pattern = "^a_"), 8)
  expect_identical(tolp_count_barcodes(fasta, "TAGCTAGC"), tolp_count_barcodes(fastq, "TAGCTAGC"))
  tolp_chunk(fasta, file.path(dir, "part"), chunk_size = 1500, output_suffix = "fa.zst")
  expect_identical(list.files(dir, pattern = "^part"),
                   c("part_chunk0.fa.zst", "part_chunk1.fa.zst"))
})
