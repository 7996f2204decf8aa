# Compressed FASTQ through the exported functions: the ending of each path
# picks the stream, and damaged inputs fail loudly instead of passing for
# shorter complete ones.

gzip_fastq <- function(reads, path) {
  con <- gzfile(path, "wb")
  on.exit(close(con))
  writeLines(paste0("@", reads$name, "\n", reads$sequence, "\n+\n", reads$quality), con)
  path
}

cut_file <- function(path, drop, to = path) {
  bytes <- readBin(path, "raw", file.size(path))
  writeBin(bytes[seq_len(length(bytes) - drop)], to)
  to
}

file_bytes <- function(path) readBin(path, "raw", file.size(path))

gz_lines <- function(path) {
  con <- gzfile(path, "rb")
  on.exit(close(con))
  readLines(con)
}

test_that("plain -> gz -> zst -> plain keeps the text byte for byte", {
  dir <- local_dir()
  reads <- make_reads(3000, length = 40L)
  plain <- write_fastq(reads, file.path(dir, "in.fastq"))
  steps <- file.path(dir, c("a.fastq.gz", "b.fastq.zst", "c.fastq"))
  expect_same_files_across_threads(function(threads) {
    tolp_convert(plain, steps[1], threads = threads)
    tolp_convert(steps[1], steps[2], threads = threads)
    tolp_convert(steps[2], steps[3], threads = threads)
  }, steps[3])
  expect_identical(file_bytes(steps[3]), file_bytes(plain))
  # R's own gzip reader agrees with the intermediate file.
  expect_identical(gz_lines(steps[1]), readLines(plain))
  expect_identical(file_bytes(steps[2])[1:4], as.raw(c(0x28, 0xb5, 0x2f, 0xfd)))
})

test_that("gzip_compress_level reaches .gz outputs", {
  dir <- local_dir()
  input <- write_fastq(make_reads(3000, length = 60L), file.path(dir, "in.fastq"))
  old <- tolp_options(gzip_compress_level = 1)
  on.exit(do.call(tolp_options, old))
  fast <- file.path(dir, "fast.gz")
  tolp_convert(input, fast)
  tolp_options(gzip_compress_level = 9)
  best <- file.path(dir, "best.gz")
  tolp_convert(input, best)
  expect_lt(file.size(best), file.size(fast))
  expect_identical(gz_lines(best), gz_lines(fast))
})

test_that("a truncated input fails with the path and leaves no output", {
  dir <- local_dir()
  reads <- make_reads(2000)
  gz <- cut_file(gzip_fastq(reads, file.path(dir, "whole.fastq.gz")), 10,
                 file.path(dir, "cut.fastq.gz"))
  zst <- file.path(dir, "whole.fastq.zst")
  tolp_convert(write_fastq(reads, file.path(dir, "in.fastq")), zst)
  zst <- cut_file(zst, 10, file.path(dir, "cut.fastq.zst"))
  old <- tolp_options(blocksize = 100)
  on.exit(do.call(tolp_options, old))
  for (threads in c(1L, 2L)) {
    out <- file.path(dir, "out.fastq")
    expect_tolp_error(tolp_convert(gz, out, threads = threads),
                      paste0("gzip read failed: ", gz, ": unexpected end of file"))
    expect_false(file.exists(out))
    expect_tolp_error(tolp_convert(zst, out, threads = threads),
                      paste0("zstd input truncated: ", zst))
    expect_false(file.exists(out))
  }
})

test_that("a gzip input is whole only with every trailer and nothing but zeros after it", {
  dir <- local_dir()
  reads <- make_reads(500)
  whole <- gzip_fastq(reads, file.path(dir, "whole.fastq.gz"))
  out <- file.path(dir, "out.fastq")
  # Only the length field is missing: all the text decodes, yet the file is cut.
  cut <- cut_file(whole, 4, file.path(dir, "cut.fastq.gz"))
  expect_tolp_error(tolp_convert(cut, out),
                    paste0("gzip read failed: ", cut, ": unexpected end of file"))
  junk <- file.path(dir, "junk.fastq.gz")
  writeBin(c(file_bytes(whole), charToRaw("junk")), junk)
  expect_tolp_error(tolp_convert(junk, out),
                    paste0("gzip read failed: ", junk, ": trailing bytes after the last member"))
  expect_false(file.exists(out))
  padded <- file.path(dir, "padded.fastq.gz")
  writeBin(c(file_bytes(whole), raw(512)), padded)
  tolp_convert(padded, out)
  expect_identical(read_fastq(out), reads)
})

test_that("BGZF input reads as its text at every thread count", {
  skip_if(Sys.which("bgzip") == "", "bgzip (Debian package tabix) is not on PATH")
  dir <- local_dir()
  reads <- make_reads(20000, length = 80L)
  plain <- write_fastq(reads, file.path(dir, "in.fastq"))
  bgzf <- file.path(dir, "in.fastq.gz")
  expect_identical(system2("bgzip", c("-c", shQuote(plain)), stdout = bgzf), 0L)
  out <- file.path(dir, "out.fastq")
  expect_same_files_across_threads(function(threads) tolp_convert(bgzf, out, threads = threads), out)
  expect_identical(file_bytes(out), file_bytes(plain))
})

test_that("compressed endings are checked against the file's signature", {
  dir <- local_dir()
  fake <- write_fastq(make_reads(2), file.path(dir, "reads.fastq.gz"))
  expect_tolp_error(tolp_convert(fake, file.path(dir, "out.fastq")),
                    paste0("File does not appear to be valid gzip: ", fake))
  missing <- file.path(dir, "missing.zst")
  expect_tolp_error(tolp_convert(missing, file.path(dir, "out.fastq")),
                    paste0("Failed to open zstd file: ", missing, ": No such file or directory"))
  # Endings count in any letter case.
  upper <- file.path(dir, "reads.FASTQ.GZ")
  con <- gzfile(upper, "wb")
  writeLines(readLines(write_fastq(make_reads(2))), con)
  close(con)
  out <- file.path(dir, "out.FASTQ.ZST")
  tolp_convert(upper, out)
  expect_identical(readBin(out, "raw", 4), as.raw(c(0x28, 0xb5, 0x2f, 0xfd)))
  back <- file.path(dir, "back.fastq")
  tolp_convert(out, back)
  expect_identical(read_fastq(back), make_reads(2))
})

test_that("gzip output of the sample reads is BGZF that every gzip reader accepts", {
  dir <- local_dir()
  out <- file.path(dir, "sample.fastq.gz")
  plain <- file.path(dir, "sample.fastq")
  tolp_convert(sample_r1(), plain, threads = 1)
  expect_same_files_across_threads(function(threads) {
    tolp_convert(sample_r1(), out, threads = threads)
  }, out)
  expect_identical(gz_lines(out), readLines(plain))
  bytes <- file_bytes(out)
  # The first member carries the BC extra field; the file ends with the
  # empty BGZF end-of-file member.
  expect_identical(bytes[c(1:4, 13:14)], as.raw(c(0x1f, 0x8b, 0x08, 0x04, 0x42, 0x43)))
  eof <- as.raw(c(0x1f, 0x8b, 0x08, 0x04, 0, 0, 0, 0, 0, 0xff, 0x06, 0, 0x42, 0x43, 0x02, 0,
                  0x1b, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0))
  expect_identical(tail(bytes, 28), eof)
  readers <- list(
    gzip = c("gzip", "-dc"), pigz = c("pigz", "-dc"), zcat = c("zcat"),
    python = c("python3", "-c",
               shQuote("import gzip,sys; sys.stdout.buffer.write(gzip.open(sys.argv[1]).read())")),
    bgzip = c("bgzip", "-dc"))
  for (name in names(readers)) {
    tool <- readers[[name]]
    if (!nzchar(Sys.which(tool[1]))) next
    decoded <- file.path(dir, paste0(name, ".fastq"))
    status <- system(paste(paste(tool, collapse = " "), shQuote(out), ">", shQuote(decoded)))
    expect_identical(status, 0L, label = name)
    expect_identical(file_bytes(decoded), file_bytes(plain), label = name)
  }
  if (nzchar(Sys.which("samtools"))) {
    expect_identical(system(paste("samtools fqidx", shQuote(out)), ignore.stderr = TRUE), 0L)
    expect_true(file.exists(paste0(out, ".fai")))
  }
})

test_that("a named pipe holding gzip or Zstandard reads as its reads", {
  skip_on_os("windows")
  skip_if(Sys.which("mkfifo") == "" || Sys.which("zstd") == "", "mkfifo or zstd missing")
  dir <- local_dir()
  reads <- make_reads(3000, length = 50L)
  plain <- write_fastq(reads, file.path(dir, "in.fastq"))
  # The pipe's name says nothing of its content: its first bytes do.
  for (codec in c("gzip", "zstd", "cat")) {
    pipe <- file.path(dir, paste0(codec, ".pipe"))
    expect_identical(system2("mkfifo", shQuote(pipe)), 0L)
    feeder <- if (codec == "cat") "cat" else paste(codec, "-c")
    system(paste(feeder, shQuote(plain), ">", shQuote(pipe)), wait = FALSE)
    out <- file.path(dir, paste0(codec, ".fastq"))
    tolp_convert(pipe, out, threads = 2L)
    expect_identical(file_bytes(out), file_bytes(plain), info = codec)
  }
})
