# interleaved = TRUE: one file holds both mates in turn (R1, R2, R1, ...),
# and every output given per mate is one file that gets both the same way.
# Each function that takes pairs must give what it gives for the two files
# and write the two files' outputs interleaved; an odd number of records,
# or mates whose names disagree, fail naming the file.

# Record i of `a`, then record i of `b`, for every i.
interleave <- function(a, b) {
  stopifnot(nrow(a) == nrow(b))
  both <- rbind(a, b)[as.vector(rbind(seq_len(nrow(a)), nrow(a) + seq_len(nrow(b)))), ]
  rownames(both) <- NULL
  both
}

# The first `pairs` pairs of the sample, as R1 and R2 files and as one
# interleaved file, in `dir`.
interleaved_fixture <- function(dir, pairs = 1500) {
  mates <- file.path(dir, c("in_R1.fastq", "in_R2.fastq"))
  tolp_slice(c(sample_r1(), sample_r2()), mates, head = pairs)
  both <- write_fastq(interleave(read_fastq(mates[1]), read_fastq(mates[2])),
                      file.path(dir, "in.fastq"))
  list(mates = mates, interleaved = both)
}

# Output paths given per mate: with `interleaved` the one path `name`,
# otherwise "1_<name>" and "2_<name>".
per_mate <- function(out, name, interleaved) {
  if (interleaved) file.path(out, name) else file.path(out, paste0(1:2, "_", name))
}

# One call per function that takes pairs: it writes into `out` and returns
# what its two routes must agree on (outputs whose paths differ aside).
pair_calls <- list(
  convert = function(input, out, il, ...) {
    tolp_convert(input, per_mate(out, "c.fastq.gz", il), ..., interleaved = il)
  },
  chunk = function(input, out, il, ...) {
    tolp_chunk(input, per_mate(out, "part", il), chunk_size = 400, ..., interleaved = il)
  },
  slice = function(input, out, il, ...) {
    tolp_slice(input, per_mate(out, "s.fastq", il), head = 700, ..., interleaved = il)
  },
  downsample = function(input, out, il, ...) {
    tolp_downsample(input, per_mate(out, "d.fastq", il), amount = 0.3, ..., interleaved = il)
  },
  filter = function(input, out, il, ...) {
    x <- tolp_quality_filter(input, per_mate(out, "f.fastq", il), min_mean_quality = 30, ...,
                             interleaved = il)
    x$records
  },
  demux = function(input, out, il, ...) {
    x <- tolp_demux(input, per_mate(out, "x_{barcode}.fastq", il), c("ACGT", "TTGA"),
                    max_distance = 1, ..., interleaved = il)
    x$records
  },
  count = function(input, out, il, ...) {
    tolp_count_barcodes(input, c("AGATCGG", "GGGGG"), ..., interleaved = il)
  },
  trim = function(input, out, il, ...) {
    tolp_trim_adapters(input, per_mate(out, "t.fastq", il), "AGATCGGAAG", max_distance = 1, ...,
                       interleaved = il)
  },
  merge = function(input, out, il, ...) {
    tolp_merge_pairs(input, file.path(out, "merged.fastq"), per_mate(out, "u.fastq", il), ...,
                     interleaved = il)
  },
  preprocess = function(input, out, il, ...) {
    x <- tolp_preprocess(input, per_mate(out, "p.fastq", il), min_length = 60,
                         unpaired = per_mate(out, "lone.fastq", il), ..., interleaved = il)
    x[c("paired", "records", "mates", "trimming", "adapter_used", "adapter_cuts")]
  },
  summary = function(input, out, il, ...) tolp_summary(input, detail = TRUE, ..., interleaved = il),
  summary_detail = function(input, out, il, ...) {
    tolp_summary_detail(input, sequences = TRUE, ..., interleaved = il)
  },
  run_r = function(input, out, il, ...) {
    seen <- list()
    tolp_run_r(input, function(reads, positions) {
      seen[[length(seen) + 1L]] <<- reads
      NULL
    }, ..., interleaved = il)
    do.call(rbind, seen)
  }
)

# A fresh, empty folder for one call's outputs.
fresh_dir <- function(dir, name) {
  out <- file.path(dir, name)
  unlink(out, recursive = TRUE)
  dir.create(out)
  out
}

test_that("an interleaved file gives what its two files give, outputs interleaved", {
  old <- tolp_options(blocksize = 256)
  withr::defer(do.call(tolp_options, old))
  dir <- local_dir()
  input <- interleaved_fixture(dir)
  for (name in names(pair_calls)) {
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", name, threads)
      two <- fresh_dir(dir, "two")
      one <- fresh_dir(dir, "one")
      expected <- pair_calls[[name]](input$mates, two, FALSE, threads = threads)
      got <- pair_calls[[name]](input$interleaved, one, TRUE, threads = threads)
      expect_identical(got, expected, info = info)
      # Each file of the interleaved route is a file of the two-file route
      # (an output that is not per mate) or its two mates' files interleaved.
      counterparts <- character()
      for (f in list.files(one)) {
        own <- file.path(two, f)
        mates <- file.path(two, paste0(1:2, "_", f))
        got_reads <- read_fastq(file.path(one, f))
        if (file.exists(own)) {
          expect_identical(got_reads, read_fastq(own), info = paste(info, f))
          counterparts <- c(counterparts, own)
        } else {
          expect_identical(got_reads, interleave(read_fastq(mates[1]), read_fastq(mates[2])),
                           info = paste(info, f))
          counterparts <- c(counterparts, mates)
        }
      }
      expect_setequal(list.files(two, full.names = TRUE), counterparts)
    }
  }
})

# The functions that check mates, and one that does not.
checked_calls <- c("filter", "demux", "merge", "preprocess", "summary")

test_that("an odd number of records fails naming the file, for every function", {
  dir <- local_dir()
  reads <- read_fastq(interleaved_fixture(dir, pairs = 300)$interleaved)
  odd <- write_fastq(reads[-nrow(reads), ], file.path(dir, "odd.fastq"))
  message <- paste0(odd, ": 599 records, an odd number for an interleaved input ",
                    "(R1, R2, R1, ...): the last record, 599, has no mate")
  for (name in c(checked_calls, "convert", "count")) {
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", name, threads)
      out <- fresh_dir(dir, "out")
      err <- tryCatch({ pair_calls[[name]](odd, out, TRUE, threads = threads); NULL },
                      error = identity)
      expect_s3_class(err, "tolp_format_error")
      expect_identical(conditionMessage(err), message, info = info)
      expect_identical(err$path, odd, info = info)
      expect_identical(list.files(out), character(), info = info)
    }
  }
})

test_that("mates whose names disagree fail as two files do, unless unchecked", {
  dir <- local_dir()
  reads <- read_fastq(interleaved_fixture(dir, pairs = 300)$interleaved)
  first_name <- reads$name[233]
  reads$name[234] <- "elsewhere/2"
  shifted <- write_fastq(reads, file.path(dir, "shifted.fastq"))
  message <- sprintf(paste0('mates out of step at pair 117 of interleaved %s (records 233 and ',
                            '234): "%s" and "elsewhere/2" (names must agree apart from /1, /2 ',
                            'and the comment)'), shifted, first_name)
  for (name in checked_calls) {
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", name, threads)
      out <- fresh_dir(dir, "out")
      err <- tryCatch({ pair_calls[[name]](shifted, out, TRUE, threads = threads); NULL },
                      error = identity)
      expect_s3_class(err, "tolp_format_error")
      expect_identical(conditionMessage(err), message, info = info)
      expect_identical(list.files(out), character(), info = info)
      expect_no_error(pair_calls[[name]](shifted, out, TRUE, threads = threads,
                                         check_pairs = FALSE))
    }
  }
})

test_that("interleaved = TRUE takes one path per pair and refuses more", {
  dir <- local_dir()
  input <- interleaved_fixture(dir, pairs = 10)
  out <- fresh_dir(dir, "out")
  for (name in names(pair_calls)) {
    err <- tryCatch(pair_calls[[name]](input$mates, out, TRUE), error = identity)
    expect_s3_class(err, "tolp_argument_error")
    expect_identical(conditionMessage(err),
                     "with `interleaved = TRUE`, `input` must be one path, holding both mates in turn",
                     info = name)
  }
  expect_tolp_error(tolp_convert(input$interleaved, file.path(out, c("a.fastq", "b.fastq")),
                                 interleaved = TRUE),
                    "with `interleaved = TRUE`, `output` must be one path, holding both mates in turn")
  expect_tolp_error(tolp_convert(input$interleaved, file.path(out, "a.fastq"), interleaved = NA),
                    "`interleaved` must be TRUE or FALSE")
  expect_identical(list.files(out), character())
})
