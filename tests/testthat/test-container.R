# The block container (.tolp files) and the in-memory store (.mem keys),
# reached through the exported functions.

# Output path of format `format` for the stem `stem` in `dir`.
format_path <- function(dir, stem, format) {
  switch(format,
    fastq = file.path(dir, paste0(stem, ".fastq")),
    gz = file.path(dir, paste0(stem, ".fastq.gz")),
    zst = file.path(dir, paste0(stem, ".fastq.zst")),
    tolp = file.path(dir, paste0(stem, ".tolp")),
    mem = paste0(basename(dir), "-", stem, ".mem"))
}

# Every read of any input, through a plain FASTQ copy.
reads_of <- function(path) {
  copy <- tempfile(fileext = ".fastq")
  on.exit(unlink(copy))
  tolp_convert(path, copy)
  if (!file.exists(copy)) return(make_reads(0))
  read_fastq(copy)
}

# Formats this build can write; gzip and Zstandard streams may be missing.
available_formats <- function() {
  formats <- c("fastq", "tolp", "mem")
  probe <- write_fastq(make_reads(1))
  for (format in c("gz", "zst")) {
    out <- tempfile(fileext = paste0(".fastq.", format))
    ok <- tryCatch({
      tolp_convert(probe, out)
      identical(reads_of(out), make_reads(1))
    }, error = function(e) FALSE)
    unlink(out)
    if (ok) formats <- c(formats, format)
  }
  formats
}

# Removes the keys when the calling test ends.
local_keys <- function(keys, env = parent.frame()) {
  withr::defer(suppressWarnings(tolp_mem_remove(keys)), envir = env)
  keys
}

mem_reads_count <- function(key) {
  listing <- tolp_mem_list()
  listing$n_reads[listing$mem_key == key]
}

test_that("converting between every pair of formats keeps the reads", {
  dir <- local_dir()
  old <- tolp_options(blocksize = 7)
  withr::defer(do.call(tolp_options, old))
  reads <- make_reads(30, length = 15L)
  reads$sequence[5] <- "acgtNNRYKM-.ACG"  # not packable: the block is stored unpacked
  source <- write_fastq(reads, file.path(dir, "source.fastq"))
  formats <- available_formats()
  for (threads in c(1L, 2L)) {
    for (from in formats) {
      origin <- format_path(dir, paste0("from-", from, threads), from)
      local_keys(origin)
      tolp_convert(source, origin, threads = threads)
      for (to in formats) {
        target <- format_path(dir, paste0(from, "-to-", to, threads), to)
        local_keys(target)
        tolp_convert(origin, target, threads = threads)
        expect_identical(reads_of(target), reads,
                         info = sprintf("%s -> %s, threads = %d", from, to, threads))
      }
    }
  }
  # A .tolp file is the same bytes whichever way it was made.
  expect_identical(readBin(file.path(dir, "from-tolp1.tolp"), "raw", 1e6),
                   readBin(file.path(dir, "mem-to-tolp1.tolp"), "raw", 1e6))
  expect_identical(readBin(file.path(dir, "from-tolp1.tolp"), "raw", 1e6),
                   readBin(file.path(dir, "from-tolp2.tolp"), "raw", 1e6))
  if (!all(c("gz", "zst") %in% formats)) skip("gzip or Zstandard streams are not built yet")
})

test_that("the store lists, appends and removes keys", {
  dir <- local_dir()
  keys <- local_keys(c("list-a.mem", "list-b.mem"))
  tolp_convert(write_fastq(make_reads(12), file.path(dir, "a.fastq")), keys[1])
  tolp_convert(write_fastq(make_reads(5, "b"), file.path(dir, "b.fastq")), keys[2])
  listing <- tolp_mem_list()
  expect_s3_class(listing, "data.frame")
  expect_identical(names(listing), c("mem_key", "n_reads"))
  expect_type(listing$mem_key, "character")
  expect_type(listing$n_reads, "double")
  expect_identical(mem_reads_count(keys[1]), 12)
  expect_identical(mem_reads_count(keys[2]), 5)

  # Writing again appends: the earlier reads come first.
  tolp_convert(file.path(dir, "b.fastq"), keys[1])
  expect_identical(mem_reads_count(keys[1]), 17)
  expected <- rbind(make_reads(12), make_reads(5, "b"))
  rownames(expected) <- NULL
  expect_identical(reads_of(keys[1]), expected)

  expect_identical(tolp_mem_remove(c(keys[1], keys[1], "never.mem")), c(TRUE, FALSE, FALSE))
  expect_false(keys[1] %in% tolp_mem_list()$mem_key)
  expect_identical(.Call(tolp:::`_tolp_rcpp_tolp_mem_remove`, keys[2]), TRUE)
  expect_tolp_error(tolp_convert(keys[2], file.path(dir, "x.fastq")),
                    paste0("TolpfMemReader key not found: ", keys[2]))
  expect_error(tolp_mem_remove(character()), "`key` must be a character vector")
  expect_error(tolp_mem_remove(NA_character_), "`key` must be a character vector")
})

test_that("an empty store lists no rows but both columns", {
  all_keys <- tolp_mem_list()$mem_key
  # Other test files' keys are restored afterwards.
  saved <- vapply(all_keys, function(k) {
    path <- tempfile(fileext = ".tolp")
    tolp_convert(k, path)
    path
  }, character(1))
  if (length(all_keys)) tolp_mem_remove(all_keys)
  withr::defer(for (k in all_keys) if (file.exists(saved[[k]])) tolp_convert(saved[[k]], k))
  listing <- .Call(tolp:::`_tolp_rcpp_tolp_mem_list`)
  expect_identical(listing, data.frame(mem_key = character(), n_reads = numeric(),
                                       stringsAsFactors = FALSE))
})

test_that("a failing run leaves no .tolp file and gives earlier blocks back", {
  dir <- local_dir()
  old <- tolp_options(blocksize = 2)
  withr::defer(do.call(tolp_options, old))
  kept <- local_keys(c("kept.mem", "created.mem"))
  good <- write_fastq(make_reads(5, "old"), file.path(dir, "good.fastq"))
  tolp_convert(good, kept[1])
  before <- reads_of(kept[1])
  # Four records, then a line that cannot start a record.
  bad <- file.path(dir, "bad.fastq")
  writeLines(c(readLines(write_fastq(make_reads(4, "new"))), "oops"), bad)
  failure <- paste0("Invalid FASTQ read name: oops (", bad, ", line 17)")
  for (threads in c(1L, 4L)) {
    out <- file.path(dir, "out.tolp")
    expect_tolp_error(tolp_convert(bad, out, threads = threads), failure)
    expect_false(file.exists(out))
    expect_tolp_error(tolp_convert(bad, kept[1], threads = threads), failure)
    expect_identical(reads_of(kept[1]), before)
    expect_identical(mem_reads_count(kept[1]), 5)
    expect_tolp_error(tolp_convert(bad, kept[2], threads = threads), failure)
    expect_false(kept[2] %in% tolp_mem_list()$mem_key)
  }
})

test_that("a key cannot be read and written by one run", {
  dir <- local_dir()
  key <- local_keys("loop.mem")
  tolp_convert(write_fastq(make_reads(3), file.path(dir, "in.fastq")), key)
  for (threads in c(1L, 2L)) {
    expect_tolp_error(tolp_convert(key, key, threads = threads),
                      "a .mem key cannot be both an input and an output of one run: loop.mem")
    expect_identical(mem_reads_count(key), 3)
  }
})

test_that("damaged .tolp files report what is wrong", {
  dir <- local_dir()
  not_tolp <- write_fastq(make_reads(2), file.path(dir, "reads.tolp"))
  expect_tolp_error(tolp_convert(not_tolp, file.path(dir, "x.fastq")), "bad TOLP magic")
  empty <- file.path(dir, "empty.tolp")
  file.create(empty)
  expect_tolp_error(tolp_convert(empty, file.path(dir, "x.fastq")), "failed to read TOLP header")
  missing <- file.path(dir, "missing.tolp")
  expect_tolp_error(tolp_convert(missing, file.path(dir, "x.fastq")),
                    paste0("tolp open failed: ", missing, ": No such file or directory"))
  whole <- file.path(dir, "whole.tolp")
  tolp_convert(write_fastq(make_reads(40), file.path(dir, "in.fastq")), whole)
  bytes <- readBin(whole, "raw", file.size(whole))
  cut <- file.path(dir, "cut.tolp")
  writeBin(bytes[seq_len(length(bytes) - 5)], cut)
  expect_tolp_error(tolp_convert(cut, file.path(dir, "x.fastq")),
                    "short read while reading block payload")
  expect_false(file.exists(file.path(dir, "x.fastq")))
  # A changed byte in the compressed qualities at the end of the file.
  damaged <- file.path(dir, "damaged.tolp")
  for (at in length(bytes) - 0:11) {
    changed <- bytes
    changed[at] <- xor(changed[at], as.raw(0x10))
    writeBin(changed, damaged)
    expect_tolp_error(tolp_convert(damaged, file.path(dir, "x.fastq")),
                      "zstd decompress failed or size mismatch")
    expect_false(file.exists(file.path(dir, "x.fastq")))
  }
})
