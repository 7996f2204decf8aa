# Another package drives the engine through the C-callables "tolp_run" and
# "tolp_options", with its own native kernel.
test_that("a LinkingTo package runs its own kernel through tolp_run", {
  fixture <- test_path("..", "fixtures", "tolpclient")
  skip_if_not(dir.exists(fixture), "client fixture not shipped")
  lib <- local_dir()
  log <- system2(file.path(R.home("bin"), "R"),
                 c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(lib), shQuote(fixture)),
                 stdout = TRUE, stderr = TRUE,
                 env = paste0("R_LIBS=", paste(.libPaths(), collapse = ":")))
  expect_true(dir.exists(file.path(lib, "tolpclient")), info = paste(log, collapse = "\n"))
  withr::local_libpaths(lib, action = "prefix")
  loadNamespace("tolpclient")
  on.exit(unloadNamespace("tolpclient"), add = TRUE)
  client <- asNamespace("tolpclient")

  reads <- make_reads(6)
  reads$sequence[c(2, 5)] <- paste0("GGG", substring(reads$sequence[c(2, 5)], 4))
  input <- write_fastq(reads)
  out <- tempfile(fileext = ".fastq")
  client$keep_prefix(input, out, "GGG")
  kept <- read_fastq(out)
  expect_identical(kept$name, c("R1", "R4"))
  expect_identical(kept$sequence, reads$sequence[c(2, 5)])

  old <- tolp_options(blocksize = 321)
  on.exit(do.call(tolp_options, old), add = TRUE)
  expect_identical(client$client_blocksize(), 321L)

  err <- tryCatch(client$keep_prefix(tempfile(), out, "A"), error = function(e) e)
  expect_match(conditionMessage(err), "^plain open failed: ")

  joined <- tempfile(fileext = ".tolp")
  for (threads in c(1L, 4L)) {
    client$client_concat(c(input, out), joined, threads)
    back <- tempfile(fileext = ".fastq")
    tolp_convert(joined, back)
    expect_identical(read_fastq(back), rbind(reads, kept))
  }
  expect_identical(client$client_hm_starts("ACGT", "ACGAAAA", 1L), c(0, 3, 1))
  expect_identical(client$client_hm_starts("ACGT", "TTTT", 1L)[3], 2147483647)
})
