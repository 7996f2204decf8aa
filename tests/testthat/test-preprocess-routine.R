# The preprocessing routine's result as R sees it: names, types and shape
# of every element, for single-end reads and for pairs.
preprocess_call <- function(input, output, unpaired = character(), adapter = character(),
                            min_length = 0L) {
  .Call(tolp:::`_tolp_rcpp_tolp_preprocess`, input, output, unpaired, adapter, 0.1, 3L, 20L,
        0L, min_length, Inf, FALSE, 1L)
}

test_that("a single-end result has one mate and no R2 columns", {
  insert <- "ACGTTGCAACGTTGCAACGTTC"
  reads <- data.frame(name = c("a", "b"),
                      sequence = c(paste0(insert, "AGATCGGAAGAGCACACG"), "ACGT"),
                      quality = c(strrep("I", 40), "IIII"), stringsAsFactors = FALSE)
  out <- tempfile(fileext = ".fastq")
  result <- preprocess_call(write_fastq(reads), out, adapter = "AGATCGGAAGAGC",
                            min_length = 10L)
  expect_identical(names(result), c("paired", "records", "mates", "trimming", "adapters"))
  expect_false(result$paired)
  expect_identical(result$records, c(input = 2, output = 1, too_short = 1, too_many_n = 0))
  expect_identical(result$mates, list(mate = "R1", reads_in = 2, bases_in = 44, reads_out = 1,
                                      bases_out = 22, unpaired_reads = 0, unpaired_bases = 0))
  expect_identical(result$trimming,
                   list(step = c("poly_g", "quality_5", "quality_3", "adapter", "read_through"),
                        reads_R1 = c(0, 0, 0, 1, 0), bases_R1 = c(0, 0, 0, 18, 0)))
  expect_identical(result$adapters, list(mate = "R1", sequence = "AGATCGGAAGAGCACACG",
                                         reads = 1))
  expect_identical(read_fastq(out)$sequence, insert)
})

test_that("a paired result has both mates and empty adapter vectors when none was cut", {
  out <- tempfile(fileext = c(".fastq", ".fastq"))
  unpaired <- tempfile(fileext = c(".fastq", ".fastq"))
  result <- preprocess_call(c(sample_r1(), sample_r2()), out, unpaired)
  expect_true(result$paired)
  expect_identical(names(result$mates), c("mate", "reads_in", "bases_in", "reads_out",
                                          "bases_out", "unpaired_reads", "unpaired_bases"))
  expect_identical(result$mates$mate, c("R1", "R2"))
  expect_identical(names(result$trimming),
                   c("step", "reads_R1", "bases_R1", "reads_R2", "bases_R2"))
  expect_true(all(vapply(result$trimming[-1], is.double, TRUE)))
  expect_identical(result$adapters, list(mate = character(), sequence = character(),
                                         reads = numeric()))
  expect_equal(result$records[["input"]], result$records[["output"]])
  expect_true(all(file.exists(c(out, unpaired))))
})

test_that("argument errors come back as R errors with their message", {
  expect_error(preprocess_call(sample_r1(), character()),
               "output must have the same length as input", fixed = TRUE)
  expect_error(preprocess_call(sample_r1(), tempfile(fileext = ".fastq"), adapter = "ACGU"),
               "adapter must contain only A, C, G, T and N: ACGU", fixed = TRUE)
})
