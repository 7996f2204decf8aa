# Any positive whole number of threads is accepted; counts above the
# processors run with the processors and write what one thread writes.

test_that("a thread count far above the processors writes the same as one thread", {
  old <- tolp_options(blocksize = 16)
  on.exit(do.call(tolp_options, old))
  dir <- local_dir()
  a <- write_fastq(make_reads(50, "a"), file.path(dir, "a.fastq"))
  b <- write_fastq(make_reads(30, "b"), file.path(dir, "b.fastq"))
  # The same reads under another name: a path named twice in a row would be
  # one interleaved input, its records dealt to the two mates.
  a_again <- write_fastq(make_reads(50, "a"), file.path(dir, "a_again.fastq"))
  operations <- list(
    convert = list(outputs = file.path(dir, c("c.fastq.gz", "c.tolp")), run = function(out, t) {
      tolp_convert(c(a, a_again), out, threads = t)
    }),
    concat = list(outputs = file.path(dir, "cat.fastq.zst"), run = function(out, t) {
      tolp_concat(c(a, b), out, threads = t)
    }),
    run_r = list(outputs = file.path(dir, c("r.fastq", "r.tolp")), run = function(out, t) {
      tolp_run_r(a, function(reads, positions) stats::setNames(list(reads$read1, reads$read1), out),
                 threads = t)
    }))
  bytes <- function(paths) lapply(paths, function(p) readBin(p, "raw", file.size(p)))
  for (name in names(operations)) {
    op <- operations[[name]]
    op$run(op$outputs, 1)
    reference <- bytes(op$outputs)
    for (threads in c(1e9, 2^40)) {
      unlink(op$outputs)
      op$run(op$outputs, threads)
      expect_identical(bytes(op$outputs), reference, info = paste(name, threads))
    }
  }
  expect_identical(tolp_summary(c(a, a_again), threads = 1e9),
                   tolp_summary(c(a, a_again), threads = 1))
})
