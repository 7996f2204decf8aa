# The functions that read two inputs as mates check that they are in step:
# at every record the names agree apart from /1, /2 and the comment, and
# both inputs hold as many records. check_pairs = FALSE pairs reads by
# position only, as before.

# Reads named r<id><suffix>.
mate_reads <- function(ids, suffix) {
  reads <- make_reads(length(ids))
  reads$name <- paste0("r", ids, suffix)
  reads
}

# One call per function that reads mates, with its outputs in `out`.
mate_calls <- list(
  merge = function(input, out, ...) {
    tolp_merge_pairs(input, file.path(out, "merged.fastq"), file.path(out, c("u1.fastq", "u2.fastq")),
                     ...)
  },
  filter = function(input, out, ...) {
    tolp_quality_filter(input, file.path(out, c("f1.fastq.gz", "f2.fastq")), min_mean_quality = 0,
                        ...)
  },
  demux = function(input, out, ...) {
    tolp_demux(input, file.path(out, c("d_{barcode}_1.fastq", "d_{barcode}_2.fastq")), "ACGT", ...)
  },
  summary = function(input, out, ...) tolp_summary(input, ...),
  summary_detail = function(input, out, ...) tolp_summary(input, detail = TRUE, ...)
)

# An empty folder for one call's outputs.
out_dir <- function(dir, name) {
  out <- file.path(dir, name)
  unlink(out, recursive = TRUE)
  dir.create(out)
  out
}

# Checks that `call` fails with a tolp_format_error with `message` about
# `path` at 1 and 4 threads, and leaves nothing in its output folder.
expect_out_of_step <- function(dir, input, message, path) {
  for (name in names(mate_calls)) {
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", name, threads)
      out <- out_dir(dir, "out")
      err <- tryCatch({ mate_calls[[name]](input, out, threads = threads); NULL },
                      error = identity)
      expect_s3_class(err, "tolp_format_error")
      expect_identical(conditionMessage(err), message, info = info)
      expect_identical(err$path, path, info = info)
      expect_identical(list.files(out), character(), info = info)
    }
  }
}

test_that("a shifted R2 fails naming both files, the record and both names", {
  dir <- local_dir()
  r1 <- write_fastq(mate_reads(0:5, "/1"), file.path(dir, "R1.fastq"))
  r2 <- write_fastq(mate_reads(c(0, 2:6), "/2"), file.path(dir, "R2.fastq"))
  expect_out_of_step(dir, c(r1, r2), sprintf(paste(
    'mates out of step at record 2: "r1/1" in %s and "r2/2" in %s',
    "(names must agree apart from /1, /2 and the comment)"), r1, r2), r2)
})

test_that("an R2 with fewer records fails naming the file that ended", {
  dir <- local_dir()
  r1 <- write_fastq(mate_reads(0:5, "/1"), file.path(dir, "R1.fastq"))
  r2 <- write_fastq(mate_reads(0:3, "/2"), file.path(dir, "R2.fastq"))
  expect_out_of_step(dir, c(r1, r2), sprintf(paste(
    "mates out of step at record 5: %s has ended but %s goes on",
    "(mates must hold the same number of records)"), r2, r1), r2)
})

# What a call returned, without the output paths it names.
result_of <- function(value) if (inherits(value, "tolp_counts")) value$records else value

files_of <- function(out) {
  paths <- list.files(out, full.names = TRUE)
  stats::setNames(lapply(paths, function(p) readBin(p, "raw", file.size(p))), basename(paths))
}

test_that("mates named with /1, /2 or Casava comments pass and give what the unchecked call gives", {
  dir <- local_dir()
  casava <- function(i, mate) sprintf("M1:5:FC:1:1101:10:%d %d:N:0:ACGT", 20 + i, mate)
  pairs <- list(
    suffixes = list(mate_reads(0:5, "/1"), mate_reads(0:5, "/2")),
    casava = list(make_reads(6), make_reads(6)),
    tab_and_plain = list(mate_reads(0:5, "\tlane=1"), mate_reads(0:5, "")))
  pairs$casava[[1]]$name <- casava(0:5, 1)
  pairs$casava[[2]]$name <- casava(0:5, 2)
  for (pair in names(pairs)) {
    input <- c(write_fastq(pairs[[pair]][[1]], file.path(dir, "R1.fastq")),
               write_fastq(pairs[[pair]][[2]], file.path(dir, "R2.fastq")))
    for (name in names(mate_calls)) {
      info <- paste(pair, name)
      checked <- mate_calls[[name]](input, out_dir(dir, "checked"), threads = 4L)
      unchecked <- mate_calls[[name]](input, out_dir(dir, "unchecked"), check_pairs = FALSE)
      expect_identical(result_of(checked), result_of(unchecked), info = info)
      expect_identical(files_of(file.path(dir, "checked")), files_of(file.path(dir, "unchecked")),
                       info = info)
    }
  }
})

# The messages of the warnings `expr` gives.
warnings_of <- function(expr) {
  messages <- character()
  withCallingHandlers(expr, warning = function(w) {
    messages <<- c(messages, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  messages
}

test_that("check_pairs = FALSE pairs by position and warns only of excess reads", {
  dir <- local_dir()
  r1 <- write_fastq(mate_reads(0:5, "/1"), file.path(dir, "R1.fastq"))
  shifted <- write_fastq(mate_reads(c(0, 2:6), "/2"), file.path(dir, "shifted_R2.fastq"))
  short <- write_fastq(mate_reads(0:3, "/2"), file.path(dir, "short_R2.fastq"))
  excess <- sprintf("tolp_run detected excess reads from inputs: 0 (paths: %s)", r1)
  for (name in names(mate_calls)) {
    for (threads in c(1L, 4L)) {
      info <- sprintf("%s, threads = %d", name, threads)
      expect_identical(warnings_of(mate_calls[[name]](c(r1, shifted), out_dir(dir, "out"),
                                                      threads = threads, check_pairs = FALSE)),
                       character(), info = info)
      warned <- warnings_of(mate_calls[[name]](c(r1, short), out_dir(dir, "out"),
                                               threads = threads, check_pairs = FALSE))
      expect_true(length(warned) > 0 && all(warned == excess), info = info)
    }
  }
  filtered <- file.path(out_dir(dir, "out"), c("f1.fastq.gz", "f2.fastq"))
  tolp_quality_filter(c(r1, shifted), filtered, min_mean_quality = 0, check_pairs = FALSE)
  expect_identical(read_fastq(filtered[2])$name, paste0("r", c(0, 2:6), "/2"))
})

test_that("check_pairs must be TRUE or FALSE", {
  dir <- local_dir()
  input <- c(write_fastq(mate_reads(0:1, "/1")), write_fastq(mate_reads(0:1, "/2")))
  for (name in names(mate_calls)) {
    for (bad in list(NA, "yes", c(TRUE, FALSE))) {
      expect_error(mate_calls[[name]](input, out_dir(dir, "out"), check_pairs = bad),
                   "`check_pairs` must be TRUE or FALSE", fixed = TRUE, info = name)
    }
  }
})
