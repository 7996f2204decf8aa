# A hundred reads of a megabase at the default block size: a block holds
# at most a bounded number of bases, so conversion and summary stay within
# 1 GB of address space (a child R under `ulimit -v`), and the reads come
# back unchanged.

test_that("megabase reads convert and summarise under 1 GB at the default block size", {
  set.seed(7)
  dir <- local_dir()
  size <- 1000000L
  genome <- paste(sample(c("A", "C", "G", "T"), size, replace = TRUE), collapse = "")
  starts <- seq(1L, size, length.out = 100L)
  sequences <- vapply(starts, function(at) {
    paste0(substr(genome, at, size), substr(genome, 1L, at - 1L))
  }, "")
  input <- file.path(dir, "long.fastq")
  writeLines(rbind(paste0("@m", seq_along(sequences)), sequences, "+",
                   strrep("I", size)), input)
  rm(genome, sequences)
  out <- file.path(dir, c("long.tolp", "back.fastq"))
  printed <- run_under_memory_limit(c(
    "library(tolp)",
    "a <- commandArgs(trailingOnly = TRUE)",
    "stopifnot(tolp_options()$blocksize == 65535L)",
    "tolp_convert(a[1], a[2], threads = 2L)",
    "tolp_convert(a[2], a[3], threads = 2L)",
    "s <- tolp_summary(a[1], threads = 2L)",
    "cat(s$basic_stats_R1$total_sequences, s$basic_stats_R1$seq_len_max, '\\n')"),
    c(input, out))
  expect_equal(trimws(tail(printed, 1)), "100 1e+06")
  expect_equal(unname(tools::md5sum(out[2])), unname(tools::md5sum(input)))
})
