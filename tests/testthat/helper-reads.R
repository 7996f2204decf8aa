# Small fixtures: reads as data frames, written and read as FASTQ text in
# plain R so the package is checked against an independent reader.

sample_r1 <- function() system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
sample_r2 <- function() system.file("extdata", "sample_R2.fastq.gz", package = "tolp")

make_reads <- function(n, prefix = "r", length = 8L) {
  if (n == 0) return(data.frame(name = character(), sequence = character(),
                                quality = character(), stringsAsFactors = FALSE))
  bases <- c("A", "C", "G", "T")
  seqs <- vapply(seq_len(n), function(i) {
    paste(bases[(i * 7 + seq_len(length) * 3) %% 4 + 1], collapse = "")
  }, character(1))
  quals <- vapply(seq_len(n), function(i) {
    rawToChar(as.raw(35 + (i + seq_len(length)) %% 40))
  }, character(1))
  data.frame(name = paste0(prefix, seq_len(n) - 1L), sequence = seqs, quality = quals,
             stringsAsFactors = FALSE)
}

write_fastq <- function(reads, path = tempfile(fileext = ".fastq")) {
  con <- file(path, "wb")
  on.exit(close(con))
  if (nrow(reads) > 0) {
    writeLines(paste0("@", reads$name, "\n", reads$sequence, "\n+\n", reads$quality), con)
  }
  path
}

read_fastq <- function(path) {
  lines <- readLines(path, warn = FALSE)
  if (length(lines) == 0) return(make_reads(0))
  i <- seq(1, length(lines), by = 4)
  data.frame(name = substring(lines[i], 2), sequence = lines[i + 1], quality = lines[i + 3],
             stringsAsFactors = FALSE)
}

# A fresh directory removed when the calling test ends.
local_dir <- function(env = parent.frame()) {
  dir <- tempfile("tolp-test-")
  dir.create(dir)
  withr::defer(unlink(dir, recursive = TRUE), envir = env)
  dir
}

# Runs `fun(threads)` for each thread count and checks that every run wrote
# the same bytes to each of `paths`.
expect_same_files_across_threads <- function(fun, paths, threads = c(1L, 2L, 4L)) {
  reference <- NULL
  for (t in threads) {
    unlink(paths)
    fun(t)
    bytes <- lapply(paths, function(p) if (file.exists(p)) readBin(p, "raw", file.size(p)) else NULL)
    if (is.null(reference)) reference <- bytes
    else expect_identical(bytes, reference, info = sprintf("threads = %d", t))
  }
  invisible(reference)
}

expect_tolp_error <- function(expr, message) {
  err <- tryCatch({ force(expr); NULL }, error = function(e) e)
  expect_false(is.null(err), info = "no error was raised")
  if (!is.null(err)) expect_identical(conditionMessage(err), message)
  invisible(err)
}
