# One preprocessing call per sample through BiocParallel's forked workers must
# write what a serial loop writes, and a sample that fails must not take the
# others down with it.

skip_if_not_installed("BiocParallel")
skip_on_os("windows")

# Three small pairs cut from the bundled sample reads, of different lengths so
# that a sample written under another's name would show.
make_samples <- function(dir) {
  r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
  r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
  heads <- c(A = 300, B = 700, C = 1200)
  lapply(stats::setNames(names(heads), names(heads)), function(name) {
    pair <- file.path(dir, paste0(name, c("_R1.fastq.gz", "_R2.fastq.gz")))
    tolp_slice(c(r1, r2), pair, head = heads[[name]])
    pair
  })
}

# Workers run one thread each: the samples are the parallel unit.
preprocess_sample <- function(name, samples, out_dir) {
  out <- file.path(out_dir, paste0(name, c("_R1.fastq.gz", "_R2.fastq.gz")))
  tolp::tolp_preprocess(samples[[name]], out, adapter = "AGATCGGAAGAGC", poly_g = TRUE,
                        threads = 1)
}

# What a result says about the reads, leaving out where they were written.
result_counts <- function(result) {
  result[c("paired", "records", "mates", "trimming", "adapters", "settings")]
}

file_bytes <- function(path) readBin(path, "raw", file.size(path))

test_that("two workers write the same bytes and counts as a serial loop", {
  dir <- local_dir()
  samples <- make_samples(dir)
  serial_dir <- file.path(dir, "serial")
  parallel_dir <- file.path(dir, "parallel")
  dir.create(serial_dir)
  dir.create(parallel_dir)

  serial <- lapply(names(samples), preprocess_sample, samples = samples, out_dir = serial_dir)
  in_parallel <- BiocParallel::bplapply(names(samples), preprocess_sample, samples = samples,
                                        out_dir = parallel_dir,
                                        BPPARAM = BiocParallel::MulticoreParam(2))

  expect_length(in_parallel, length(samples))
  for (i in seq_along(samples)) {
    expect_identical(result_counts(in_parallel[[i]]), result_counts(serial[[i]]))
    expect_identical(in_parallel[[i]]$input, samples[[i]])
    for (mate in 1:2) {
      expect_identical(file_bytes(in_parallel[[i]]$output[[mate]]),
                       file_bytes(serial[[i]]$output[[mate]]))
    }
  }
  # The samples differ, so identical files are not an accident of empty ones.
  reads_in <- vapply(serial, function(r) r$records[["input"]], numeric(1))
  expect_identical(reads_in, c(300, 700, 1200))
})

test_that("a sample with a missing input fails alone, the others keep their outputs", {
  dir <- local_dir()
  samples <- make_samples(dir)
  missing <- file.path(dir, c("gone_R1.fastq.gz", "gone_R2.fastq.gz"))
  samples <- c(samples[1], list(gone = missing), samples[2:3])
  out_dir <- file.path(dir, "out")
  dir.create(out_dir)

  results <- BiocParallel::bptry(BiocParallel::bplapply(
    names(samples), preprocess_sample, samples = samples, out_dir = out_dir,
    BPPARAM = BiocParallel::MulticoreParam(2, stop.on.error = FALSE)))

  expect_identical(BiocParallel::bpok(results), c(TRUE, FALSE, TRUE, TRUE))
  expect_s3_class(results[[2]], "error")
  expect_match(conditionMessage(results[[2]]), "gone_R1.fastq.gz", fixed = TRUE)
  for (i in c(1, 3, 4)) {
    expect_s3_class(results[[i]], "tolp_preprocess")
    expect_true(all(file.exists(results[[i]]$output)))
    kept <- tolp_read_fastq(results[[i]]$output[[1]])
    expect_identical(nrow(kept), as.integer(results[[i]]$records[["output"]]))
  }
})
