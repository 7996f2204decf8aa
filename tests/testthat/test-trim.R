reads_of <- function(name, sequence, quality = strrep("I", nchar(sequence))) {
  data.frame(name = name, sequence = sequence, quality = quality, stringsAsFactors = FALSE)
}

trim_call <- function(input, output, adapters, max_distance = 0L, discard = FALSE,
                      threads = 1L) {
  .Call(tolp:::`_tolp_rcpp_tolp_trim_adapters`, input, output, adapters, max_distance, discard,
        threads)
}

adapter_counts <- function(adapter, count) {
  data.frame(adapter = adapter, count = as.double(count), stringsAsFactors = FALSE)
}

# Trims a single read 0 (with an untouched mate) and returns both outputs.
trim_one <- function(sequence, quality, adapters, max_distance = 0, discard = FALSE) {
  dir <- local_dir(parent.frame())
  input <- c(write_fastq(reads_of("a", sequence, quality), file.path(dir, "r1.fastq")),
             write_fastq(reads_of("b", "TTTTTTTT"), file.path(dir, "r2.fastq")))
  output <- file.path(dir, c("o1.fastq", "o2.fastq"))
  table <- tolp_trim_adapters(input, output, adapters, max_distance, discard)
  list(table = table, r1 = if (file.exists(output[1])) read_fastq(output[1]),
       r2 = if (file.exists(output[2])) read_fastq(output[2]))
}

test_that("the first matching adapter is cut from the start of read 0 only", {
  cases <- list(
    list(c("AGATC", "TTTT"), 0, "GGA", "III", "AGATC"),
    list("AGTTC", 1, "GGA", "III", "AGTTC"),
    list(c("AGAT", "AGATC"), 0, "CGGA", "IIII", "AGAT"),
    list(c("TTTT", "AGATCGGA"), 0, "", "", "AGATCGGA")
  )
  for (case in cases) {
    got <- trim_one("AGATCGGA", "IIIIIIII", case[[1]], case[[2]])
    expect_identical(got$r1, reads_of("a", case[[3]], case[[4]]), info = case[[5]])
    expect_identical(got$r2, reads_of("b", "TTTTTTTT"), info = case[[5]])
    expect_identical(got$table, adapter_counts(case[[5]], 1), info = case[[5]])
  }
})

test_that("an adapter later in the read is not found; untrimmed batches stay or go", {
  kept <- trim_one("CCAGATCGG", "IIIIIIIII", "AGATC")
  expect_identical(kept$r1, reads_of("a", "CCAGATCGG"))
  expect_identical(kept$r2, reads_of("b", "TTTTTTTT"))
  expect_identical(kept$table, adapter_counts("NO_ADAPTER", 1))
  dropped <- trim_one("CCAGATCGG", "IIIIIIIII", "AGATC", discard = TRUE)
  expect_identical(dropped$r1, make_reads(0))
  expect_identical(dropped$r2, make_reads(0))
  expect_identical(dropped$table, adapter_counts("NO_ADAPTER", 1))
})

test_that("a quality longer than the sequence is refused, naming the file and the line", {
  err <- expect_error(trim_one("AGATCGGA", "0123456789AB", "AGATC"),
                      "FASTQ sequence and quality lengths differ: 8 and 12 (", fixed = TRUE)
  expect_s3_class(err, "tolp_format_error")
  expect_match(err$path, "r1.fastq$")
  expect_match(conditionMessage(err), "r1.fastq, line 4)", fixed = TRUE)
})

test_that("at the largest max_distance a read shorter than the adapter is not trimmed", {
  got <- trim_one("AGAT", "IIII", "AGATCGGAAGAGC", .Machine$integer.max)
  expect_identical(got$r1, reads_of("a", "AGAT"))
  expect_identical(got$table, adapter_counts("NO_ADAPTER", 1))
  # A long enough read always matches at that limit.
  got <- trim_one("CCCCCCCCCCCCCC", strrep("I", 14), "AGATCGGAAGAGC", .Machine$integer.max)
  expect_identical(got$r1, reads_of("a", "C"))
})

test_that("counts add up to all batches, discarded ones included, in a stable order", {
  dir <- local_dir()
  input <- write_fastq(reads_of(paste0("r", 0:5), c("AAAAC", "CCCCG", "AAAAT", "GGGG", "CCCCA",
                                                   "TTTT")), file.path(dir, "in.fastq"))
  out <- file.path(dir, "out.fastq")
  table <- tolp_trim_adapters(input, out, c("CCCC", "AAAA"), discard_untrimmed = TRUE)
  expect_identical(table, adapter_counts(c("AAAA", "CCCC", "NO_ADAPTER"), c(2, 2, 2)))
  expect_identical(read_fastq(out)$sequence, c("C", "G", "T", "A"))
})

test_that("trimming checks its arguments in order", {
  input <- write_fastq(reads_of("a", "ACGT"))
  expect_tolp_error(trim_call(character(), character(), character(), -1L),
                    "input and output must be character vectors of the same length > 0")
  expect_tolp_error(trim_call(input, c("a", "b"), character(), -1L),
                    "input and output must be character vectors of the same length > 0")
  expect_tolp_error(trim_call(input, "o.fastq", character(), -1L),
                    "adapters must be a character vector of length > 0")
  expect_tolp_error(trim_call(input, "o.fastq", c("AG", ""), -1L),
                    "adapters must not be empty strings")
  expect_tolp_error(trim_call(input, "o.fastq", "AG", -1L), "max_distance must be non-negative")
  expect_tolp_error(tolp_trim_adapters(input, tempfile(), ""), "adapters must not be empty strings")
  expect_tolp_error(tolp_trim_adapters(input, tempfile(), "A", discard_untrimmed = "yes"),
                    "`discard_untrimmed` must be TRUE or FALSE")
})

test_that("sample reads give the same outputs and counts at every thread count", {
  dir <- local_dir()
  barcodes <- c("AACCGGTT", "ACACGTGT", "AGAGTCTC", "ATATCGCG", "CAACTGGA", "CCTTAAGG")
  out <- file.path(dir, c("t1.fastq", "t2.fastq"))
  old <- tolp_options(blocksize = 97)
  on.exit(do.call(tolp_options, old), add = TRUE)
  tables <- list()
  expect_same_files_across_threads(function(threads) {
    tables[[length(tables) + 1]] <<- trim_call(c(sample_r1(), sample_r2()), out, barcodes, 1L,
                                                TRUE, threads)
  }, out, threads = c(1L, 2L, 8L))
  for (t in tables[-1]) expect_identical(t, tables[[1]])
  n_pairs <- length(readLines(sample_r1())) / 4
  expect_identical(sum(tables[[1]]$count), n_pairs)
  kept <- read_fastq(out[1])
  expect_identical(nrow(kept), as.integer(n_pairs - tables[[1]]$count[tables[[1]]$adapter ==
                                                                        "NO_ADAPTER"]))
  expect_true(all(nchar(kept$sequence) == 142L))
})
