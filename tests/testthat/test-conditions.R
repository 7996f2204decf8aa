# Failures of inputs and outputs arrive as conditions whose first classes
# name the kind and whose `path` names the file, serial and parallel;
# refused arguments have classes of their own, without `path`.

base_classes <- c("<not available>", "C++Error", "error", "condition")
kind_classes <- list(
  open = c("tolp_open_error", "tolp_error"),
  format = c("tolp_format_error", "tolp_error"),
  truncated = c("tolp_truncated_input_error", "tolp_format_error", "tolp_error"),
  write = c("tolp_write_error", "tolp_error")
)

# A copy of `from` at `to` with its bytes passed through `edit`.
edited_copy <- function(from, to, edit) {
  writeBin(edit(readBin(from, "raw", file.size(from))), to)
  to
}
drop_last <- function(n) function(bytes) bytes[seq_len(length(bytes) - n)]
flip_at <- function(from_end) function(bytes) {
  at <- length(bytes) - from_end
  bytes[at] <- xor(bytes[at], as.raw(0x10))
  bytes
}
# Where the first block of a .tolp file's bytes keeps its name prefix (1-based)
# and where it ends: after the metadata word, nine values of the widths the
# word gives, the prefix and five sections.
first_block <- function(bytes) {
  le <- function(at, width) sum(as.integer(bytes[at + seq_len(width) - 1]) * 256^(seq_len(width) - 1))
  word <- le(17, 4)
  at <- 21
  values <- numeric(9)
  for (k in 1:9) {
    width <- 2^((word %/% 4^(k - 1)) %% 4)
    values[k] <- le(at, width)
    at <- at + width
  }
  list(prefix = at, end = at - 1 + values[4] + sum(values[5:9]))
}

# Each case makes its paths in `dir` and returns the input, the output and
# the path the failure must name.
input_cases <- list(
  list(what = "a missing plain input", kind = "open", make = function(dir, plain) {
    list(input = file.path(dir, "missing.fastq"))
  }),
  list(what = "a missing gzip input", kind = "open", make = function(dir, plain) {
    list(input = file.path(dir, "missing.fastq.gz"))
  }),
  list(what = "a missing .tolp input", kind = "open", make = function(dir, plain) {
    list(input = file.path(dir, "missing.tolp"))
  }),
  list(what = "a folder as input", kind = "open", make = function(dir, plain) {
    folder <- file.path(dir, "folder.fastq")
    dir.create(folder)
    list(input = folder)
  }),
  list(what = "a record without '@'", kind = "format", make = function(dir, plain) {
    bad <- file.path(dir, "bad.fastq")
    writeLines(c(readLines(plain), "no name", "A", "+", "I"), bad)
    list(input = bad)
  }),
  list(what = "a cut FASTQ record", kind = "truncated", make = function(dir, plain) {
    cut <- file.path(dir, "cut.fastq")
    writeLines(c(readLines(plain), "@last", "ACGT"), cut)
    list(input = cut)
  }),
  list(what = "a cut gzip file", kind = "truncated", make = function(dir, plain) {
    gz <- file.path(dir, "whole.fastq.gz")
    tolp_convert(plain, gz)
    list(input = edited_copy(gz, file.path(dir, "cut.fastq.gz"), drop_last(40)))
  }),
  list(what = "a gzip member with a wrong CRC-32", kind = "format", make = function(dir, plain) {
    gz <- file.path(dir, "whole.fastq.gz")
    tolp_convert(plain, gz)
    # The 28-byte end-of-file member follows the member whose CRC-32 is changed.
    list(input = edited_copy(gz, file.path(dir, "crc.fastq.gz"), flip_at(28 + 7)))
  }),
  list(what = "gzip content too short for its signature", kind = "truncated",
       make = function(dir, plain) {
    short <- file.path(dir, "short.fastq.gz")
    writeBin(as.raw(0x1f), short)
    list(input = short)
  }),
  list(what = "a cut Zstandard file", kind = "truncated", make = function(dir, plain) {
    zst <- file.path(dir, "whole.fastq.zst")
    tolp_convert(plain, zst)
    list(input = edited_copy(zst, file.path(dir, "cut.fastq.zst"), drop_last(10)))
  }),
  list(what = "a damaged Zstandard frame", kind = "format", make = function(dir, plain) {
    zst <- file.path(dir, "whole.fastq.zst")
    tolp_convert(plain, zst)
    # The last four bytes are the frame's content checksum.
    list(input = edited_copy(zst, file.path(dir, "damaged.fastq.zst"), flip_at(1)))
  }),
  list(what = "a .tolp file of FASTQ text", kind = "format", make = function(dir, plain) {
    list(input = edited_copy(plain, file.path(dir, "text.tolp"), identity))
  }),
  list(what = "a cut .tolp file", kind = "truncated", make = function(dir, plain) {
    tolp <- file.path(dir, "whole.tolp")
    tolp_convert(plain, tolp)
    list(input = edited_copy(tolp, file.path(dir, "cut.tolp"), drop_last(5)))
  }),
  list(what = "a .tolp file cut at a block boundary", kind = "truncated",
       make = function(dir, plain) {
    tolp <- file.path(dir, "whole.tolp")
    tolp_convert(plain, tolp)
    list(input = edited_copy(tolp, file.path(dir, "cut-between.tolp"),
                             function(bytes) bytes[seq_len(first_block(bytes)$end)]))
  }),
  list(what = "a .tolp name prefix with a changed byte", kind = "format",
       make = function(dir, plain) {
    tolp <- file.path(dir, "whole.tolp")
    tolp_convert(plain, tolp)
    list(input = edited_copy(tolp, file.path(dir, "renamed.tolp"), function(bytes) {
      at <- first_block(bytes)$prefix
      bytes[at] <- xor(bytes[at], as.raw(0x01))
      bytes
    }))
  }),
  list(what = "a .tolp block with a changed byte", kind = "format", make = function(dir, plain) {
    tolp <- file.path(dir, "whole.tolp")
    tolp_convert(plain, tolp)
    list(input = edited_copy(tolp, file.path(dir, "damaged.tolp"), flip_at(3)))
  }),
  list(what = "a .mem key that does not exist", kind = "open", make = function(dir, plain) {
    list(input = "tolp-no-such-key.mem")
  })
)

test_that("input faults give their kind's classes and the input's path", {
  dir <- local_dir()
  plain <- write_fastq(make_reads(300, length = 30L), file.path(dir, "in.fastq"))
  old <- tolp_options(blocksize = 50)
  on.exit(do.call(tolp_options, old))
  for (case in input_cases) {
    paths <- case$make(dir, plain)
    out <- file.path(dir, "out.fastq")
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", case$what, threads)
      err <- tryCatch(tolp_convert(paths$input, out, threads = threads), error = function(e) e)
      expect_identical(class(err), c(kind_classes[[case$kind]], base_classes), info = info)
      expect_identical(err$path, paths$input, info = info)
      expect_identical(names(unclass(err)), c("message", "call", "cppstack", "path"), info = info)
      expect_identical(conditionCall(err)[[1]], as.name("tolp_convert"), info = info)
      expect_false(file.exists(out), info = info)
    }
  }
})

test_that("output faults give their kind's classes and the output's path", {
  dir <- local_dir()
  plain <- write_fastq(make_reads(300, length = 30L), file.path(dir, "in.fastq"))
  cases <- list(
    list(what = "a missing folder", kind = "open", output = file.path(dir, "no", "out.fastq")),
    list(what = "a folder as output", kind = "open", output = dir),
    list(what = "a missing folder for .tolp", kind = "open",
         output = file.path(dir, "no", "out.tolp"))
  )
  if (file.exists("/dev/full")) {
    cases <- c(cases, list(list(what = "a full device", kind = "write", output = "/dev/full")))
  }
  for (case in cases) {
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", case$what, threads)
      err <- tryCatch(tolp_convert(plain, case$output, threads = threads), error = function(e) e)
      expect_identical(class(err), c(kind_classes[[case$kind]], base_classes), info = info)
      expect_identical(err$path, case$output, info = info)
    }
  }
})

test_that("handlers catch a kind and its parents by class", {
  dir <- local_dir()
  cut <- file.path(dir, "cut.fastq")
  writeLines(c("@r", "ACGT"), cut)
  out <- file.path(dir, "out.fastq")
  caught <- function(handler) {
    args <- list(quote(tolp_convert(cut, out)), function(e) "caught", error = function(e) "other")
    names(args)[2] <- handler
    do.call(tryCatch, args)
  }
  for (handler in c("tolp_truncated_input_error", "tolp_format_error", "tolp_error", "C++Error"))
    expect_identical(caught(handler), "caught", info = handler)
  for (handler in c("tolp_open_error", "tolp_write_error"))
    expect_identical(caught(handler), "other", info = handler)
  missing <- file.path(dir, "missing.fastq")
  expect_identical(tryCatch(tolp_convert(missing, out), tolp_open_error = function(e) e$path),
                   missing)
})

# The classes and fields of a refused argument, by who refuses it.
argument_kinds <- list(
  engine = list(classes = c("tolp_argument_error", base_classes),
                fields = c("message", "call", "cppstack")),
  r = list(classes = c("tolp_argument_error", "simpleError", "error", "condition"),
           fields = c("message", "call")),
  in_use = list(classes = c("tolp_in_use_error", "tolp_argument_error", base_classes),
                fields = c("message", "call", "cppstack"))
)

test_that("refused arguments are tolp_argument_errors with their messages unchanged", {
  dir <- local_dir()
  input <- write_fastq(make_reads(3), file.path(dir, "in.fastq"))
  out <- file.path(dir, "out.fastq")
  key <- "conditions-in-use.mem"
  withr::defer(tolp_mem_remove(key))
  tolp_convert(input, key)
  # Who refuses (the engine, the R function, or the engine for a key in
  # use), the call and its message.
  cases <- list(
    list("engine", function() tolp_options(blocksize = 0), "blocksize must be between 1 and 65535"),
    list("engine", function() tolp_convert(input, input),
         paste("output path is also an input:", input)),
    list("engine", function() {
      tolp_convert(c(input, input), c(file.path(dir, "a.fastq"), file.path(dir, ".", "a.fastq")))
    }, sprintf("output[1] and output[2] name the same file: %s, %s",
               file.path(dir, "a.fastq"), file.path(dir, ".", "a.fastq"))),
    list("engine", function() tolp_convert(key, key),
         paste("a .mem key cannot be both an input and an output of one run:", key)),
    list("engine", function() tolp_quality_filter(input, out, min_mean_quality = -1),
         "min_mean_quality must be non-negative"),
    list("engine", function() tolp_preprocess(input, out, error_rate = 1),
         "error_rate must be >= 0 and < 1"),
    list("engine", function() tolp_downsample(input, out, amount = 2),
         "amount must between 0 and 1"),
    list("engine", function() tolp_chunk(input, file.path(dir, "part_"), chunk_size = 0),
         "chunk_size must be >= 1"),
    list("engine", function() tolp_demux(input, out, barcodes = "ACGT"),
         paste("output format must be in the form <file_prefix>{barcode}<file_suffix>, e.g.",
               "Sample1_R1_{barcode}.fastq.zst")),
    list("r", function() tolp_convert(NA_character_, out),
         "`input` must be a character vector of 1 or more non-empty paths"),
    list("r", function() tolp_convert(input, out, threads = 0),
         "`threads` must be a whole number >= 1"),
    list("r", function() tolp_merge_pairs(input, out), "`input` must hold two paths: R1 and R2"),
    list("r", function() tolp_align(c("A", "C"), "A"),
         "`query` and `target` must have the same length"),
    list("in_use", function() {
      tolp_run_r(key, function(reads, positions) tolp_mem_remove(key))
    }, paste("mem key in use by a running job:", key))
  )
  for (case in cases) {
    kind <- argument_kinds[[case[[1]]]]
    message <- case[[3]]
    err <- tryCatch(case[[2]](), error = function(e) e)
    expect_identical(class(err), kind$classes, info = message)
    expect_identical(conditionMessage(err), message)
    expect_identical(names(unclass(err)), kind$fields, info = message)
    # A handler for failing files does not see it; one for arguments does.
    expect_identical(tryCatch(case[[2]](), tolp_error = function(e) "file",
                              tolp_argument_error = function(e) "argument"),
                     "argument", info = message)
    expect_false(file.exists(out), info = message)
  }
})
