# A hundred reads of a megabase at the default block size: a block holds
# at most a bounded number of bases, so conversion and summary stay within
# 1 GB of address space (a child R under `ulimit -v`), and the reads come
# back unchanged.

test_that("megabase reads convert and summarise under 1 GB at the default block size", {
  limit_kib <- 1048576
  bash <- Sys.which("bash")
  skip_if(bash == "", "bash is not on PATH")
  skip_if(system2(bash, c("-c", shQuote(sprintf("ulimit -v %d", limit_kib))),
                  stdout = FALSE, stderr = FALSE) != 0,
          "ulimit -v cannot be set here")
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
  script <- file.path(dir, "run.R")
  writeLines(c(
    "library(tolp)",
    "a <- commandArgs(trailingOnly = TRUE)",
    "stopifnot(tolp_options()$blocksize == 65535L)",
    "tolp_convert(a[1], a[2], threads = 2L)",
    "tolp_convert(a[2], a[3], threads = 2L)",
    "s <- tolp_summary(a[1], threads = 2L)",
    "cat(s$basic_stats_R1$total_sequences, s$basic_stats_R1$seq_len_max, '\\n')"), script)
  out <- file.path(dir, c("long.tolp", "back.fastq"))
  command <- sprintf("ulimit -v %d && R_LIBS=%s %s %s", limit_kib,
                     shQuote(paste(.libPaths(), collapse = ":")),
                     shQuote(file.path(R.home("bin"), "Rscript")),
                     paste(shQuote(c(script, input, out)), collapse = " "))
  printed <- suppressWarnings(system2(bash, c("-c", shQuote(command)), stdout = TRUE,
                                      stderr = TRUE))
  expect_null(attr(printed, "status"), info = paste(printed, collapse = "\n"))
  expect_equal(trimws(tail(printed, 1)), "100 1e+06")
  expect_equal(unname(tools::md5sum(out[2])), unname(tools::md5sum(input)))
})
