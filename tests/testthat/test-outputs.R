# What a call leaves under its output paths: every named output exists and
# holds exactly this run's reads, an old file is replaced only by a finished
# one, two spellings of one file are refused, and failures name the path.

sequence_reads <- function(sequences, prefix) {
  data.frame(name = paste0(prefix, seq_along(sequences) - 1L), sequence = sequences,
             quality = strrep("I", nchar(sequences)), stringsAsFactors = FALSE)
}

output_endings <- c(".fastq", ".fastq.gz", ".fastq.zst", ".tolp", ".mem", ".bam")

# The reads under `path`, through tolp itself for the compressed formats.
reads_under <- function(path) {
  plain <- tempfile(fileext = ".fastq")
  on.exit(unlink(plain))
  tolp_convert(path, plain, threads = 1)
  read_fastq(plain)
}

mem_reads <- function(key) {
  listing <- tolp_mem_list()
  listing$n_reads[listing$mem_key == key]
}

# A stale file at `path` (a key is simply absent), so that a call that
# writes nothing cannot pass for one that replaced it.
plant_stale <- function(path) {
  if (endsWith(path, ".mem")) tolp_mem_remove(path) else writeLines("stale", path)
}

expect_empty_output <- function(path, info) {
  if (endsWith(path, ".mem")) {
    expect_identical(mem_reads(path), 0, info = info)
    tolp_mem_remove(path)
    return(invisible())
  }
  expect_true(file.exists(path), info = info)
  expect_identical(nrow(reads_under(path)), 0L, info = info)
  expected_size <- c(.fastq = 0, .tolp = 16, .fastq.gz = 28)[sub("^[^.]*", "", basename(path))]
  if (!is.na(expected_size)) expect_identical(file.size(path), unname(expected_size), info = info)
}

test_that("every output a call names exists after it, even when no read went there", {
  dir <- local_dir()
  reads <- make_reads(6)
  r1 <- write_fastq(reads, file.path(dir, "r1.fastq"))
  r2 <- write_fastq(make_reads(6, "b"), file.path(dir, "r2.fastq"))
  empty <- write_fastq(make_reads(0), file.path(dir, "empty.fastq"))
  # Mates whose ends overlap completely: every pair merges.
  overlap <- c(write_fastq(sequence_reads("AAAACCCCGGGGTTTT", "m"), file.path(dir, "m1.fastq")),
               write_fastq(sequence_reads("AAAACCCCGGGGTTTT", "m"), file.path(dir, "m2.fastq")))
  cases <- list(
    quality_drops_all = function(out, t) tolp_quality_filter(r1, out[1], min_mean_quality = 99,
                                                             threads = t),
    downsample_to_zero = function(out, t) tolp_downsample(r1, out[1], amount = 0, threads = t),
    slice_past_the_end = function(out, t) tolp_slice(r1, out[1], indices = 100, threads = t),
    empty_input = function(out, t) tolp_convert(empty, out[1], threads = t),
    trim_discards_all = function(out, t) {
      tolp_trim_adapters(c(r1, r2), out[1:2], "GGGGGGGG", discard_untrimmed = TRUE, threads = t)
    },
    merge_without_unmerged = function(out, t) {
      tolp_merge_pairs(overlap, file.path(dir, paste0("merged", t, ".fastq")), out[1:2],
                       min_overlap = 8, reverse_complement_r2 = FALSE, threads = t)
    })
  for (name in names(cases)) {
    for (threads in c(1L, 4L)) {
      for (ending in output_endings) {
        out <- file.path(dir, paste0(name, threads, c("_1", "_2"), ending))
        if (ending == ".mem") out <- basename(out)
        for (path in out) plant_stale(path)
        cases[[name]](out, threads)
        info <- paste(name, threads, ending)
        expect_empty_output(out[1], info)
        if (name %in% c("trim_discards_all", "merge_without_unmerged"))
          expect_empty_output(out[2], info)
      }
    }
  }
})

test_that("demultiplexing creates the files of every barcode, NO_MATCH and MULTI_MATCH", {
  dir <- local_dir()
  input <- write_fastq(sequence_reads(c("AAAATT", "AAAAGG"), "a"), file.path(dir, "in.fastq"))
  for (threads in c(1L, 4L)) {
    for (ending in output_endings) {
      template <- paste0("d", threads, "_{barcode}", ending)
      if (ending != ".mem") template <- file.path(dir, template)
      tolp_demux(input, template, c("AAAA", "CCCC", "GGGG"), threads = threads)
      labels <- c("AAAA", "CCCC", "GGGG", "NO_MATCH", "MULTI_MATCH")
      paths <- vapply(labels, function(l) sub("{barcode}", l, template, fixed = TRUE), "")
      expect_identical(nrow(reads_under(paths[1])), 2L)
      for (path in paths[-1]) expect_empty_output(path, paste(threads, ending, path))
      if (ending == ".mem") tolp_mem_remove(paths[1])
    }
  }
})

test_that("a finished run replaces an old file; a failed one leaves it as it was", {
  dir <- local_dir()
  good <- write_fastq(make_reads(5), file.path(dir, "good.fastq"))
  bad <- file.path(dir, "bad.fastq")
  writeLines(c(readLines(write_fastq(make_reads(3))), "not a name", "A", "+", "I"), bad)
  for (threads in c(1L, 4L)) {
    for (ending in setdiff(output_endings, ".mem")) {
      out <- file.path(dir, paste0("out", threads, ending))
      tolp_convert(good, out, threads = threads)
      before <- readBin(out, "raw", file.size(out))
      expect_error(tolp_convert(bad, out, threads = threads), "Invalid FASTQ read name")
      expect_identical(readBin(out, "raw", file.size(out)), before, info = ending)
    }
  }
  # Nothing but the finished outputs is left in the folder.
  expect_false(any(grepl("tolp-incomplete", list.files(dir))))
})

test_that("two spellings of one output file are refused before anything is opened", {
  dir <- local_dir()
  dir.create(file.path(dir, "o"))
  a <- write_fastq(make_reads(4, "a"), file.path(dir, "a.fastq"))
  b <- write_fastq(make_reads(4, "b"), file.path(dir, "b.fastq"))
  same <- file.path(dir, "o", "dup.fastq")
  other <- file.path(dir, "o", ".", "dup.fastq")
  cases <- list(
    list(function(t) tolp_convert(c(a, b), c(same, other), threads = t),
         paste0("output[1] and output[2] name the same file: ", same, ", ", other)),
    list(function(t) tolp_merge_pairs(c(a, b), same, c(same, file.path(dir, "u2.fastq")),
                                      threads = t),
         paste0("output_merged and output_unmerged[1] name the same file: ", same, ", ", same)),
    list(function(t) tolp_quality_filter(c(a, b), file.path(dir, c("q.tolp", "o/../q.tolp")),
                                         threads = t),
         paste0("output[1] and output[2] name the same file: ", file.path(dir, "q.tolp"), ", ",
                file.path(dir, "o/../q.tolp"))))
  for (case in cases) {
    for (threads in c(1L, 4L)) {
      expect_tolp_error(case[[1]](threads), case[[2]])
      expect_identical(list.files(dir, recursive = TRUE), c("a.fastq", "b.fastq"))
    }
  }
  # An existing file is recognised by what it is, whatever the spelling.
  writeLines("old", same)
  expect_tolp_error(tolp_convert(c(a, b), c(same, other)),
                    paste0("output[1] and output[2] name the same file: ", same, ", ", other))
  expect_identical(readLines(same), "old")
  # One path given twice in one argument interleaves, as the kernel routes it.
  both <- file.path(dir, "both.fastq")
  tolp_convert(c(a, b), c(both, both))
  expect_identical(read_fastq(both)$name, paste0(c("a", "b"), rep(0:3, each = 2)))
  # A device takes any number of outputs.
  tolp_merge_pairs(c(a, b), "/dev/null", c("/dev/null", "/dev/null"), check_pairs = FALSE)
})

test_that("open and write failures name the path and the system's reason", {
  dir <- local_dir()
  input <- write_fastq(make_reads(3))
  missing_dir <- file.path(dir, "no", "such")
  open_prefixes <- c(.tolp = "TolpfFileWriter: open failed: ", .bam = "Failed to open BAM output ")
  for (ending in c(setdiff(output_endings, ".mem"), ".bam")) {
    out <- file.path(missing_dir, paste0("out", ending))
    prefix <- if (ending %in% names(open_prefixes)) open_prefixes[[ending]] else "Failed to open "
    expect_tolp_error(tolp_convert(input, out),
                      paste0(prefix, out, ": the folder ", missing_dir, " does not exist"))
  }
  skip_if_not(file.exists("/dev/full"))
  failures <- c(.fastq = "flush failed", .fastq.gz = "gzwrite failed",
                .fastq.zst = "fwrite failed", .tolp = "TolpfFileWriter: header write failed",
                .bam = "Failed to write BAM output")
  for (ending in names(failures)) {
    full <- file.path(dir, paste0("full", ending))
    file.symlink("/dev/full", full)
    expect_tolp_error(tolp_convert(input, full),
                      paste0(failures[[ending]], ": ", full, ": No space left on device"))
  }
})

# A child R process writes a large output slowly; it is killed in the middle.
test_that("a killed run leaves the final name untouched and a file that says it is incomplete", {
  skip_if_not_installed("processx")
  dir <- local_dir()
  input <- write_fastq(make_reads(4000, length = 60L), file.path(dir, "in.fastq"))
  script <- file.path(dir, "run.R")
  writeLines(c("library(tolp)",
               "args <- commandArgs(trailingOnly = TRUE)",
               "tolp_options(blocksize = 20)",
               "tolp_wait(args[1], args[2], sleep_ms = 5, threads = as.integer(args[3]))"),
             script)
  cases <- list(list(".fastq", 1L), list(".fastq.gz", 4L), list(".fastq.zst", 1L),
                list(".tolp", 4L))
  for (case in cases) {
    out <- file.path(dir, paste0("killed", case[[1]]))
    writeLines("the file of an earlier run", out)
    p <- processx::process$new(file.path(R.home("bin"), "Rscript"),
                               c(script, input, out, case[[2]]), stdout = NULL, stderr = NULL,
                               env = c("current", R_LIBS = paste(.libPaths(), collapse = ":")))
    pattern <- paste0(out, ".tolp-incomplete-*")
    deadline <- Sys.time() + 30
    written <- function() {
      temp <- Sys.glob(pattern)
      length(temp) == 1 && isTRUE(file.size(temp) > 2000)
    }
    while (!written() && p$is_alive() && Sys.time() < deadline) Sys.sleep(0.05)
    expect_true(p$is_alive(), info = case[[1]])
    p$kill()
    p$wait(10000)
    expect_identical(readLines(out), "the file of an earlier run", info = case[[1]])
    expect_length(Sys.glob(pattern), 1)
    unlink(Sys.glob(pattern))
  }
})

test_that("two runs writing one path at once leave one complete file", {
  skip_if_not_installed("processx")
  dir <- local_dir()
  inputs <- c(write_fastq(make_reads(600, "a"), file.path(dir, "a.fastq")),
              write_fastq(make_reads(600, "b"), file.path(dir, "b.fastq")))
  script <- file.path(dir, "run.R")
  writeLines(c("library(tolp)",
               "args <- commandArgs(trailingOnly = TRUE)",
               "tolp_options(blocksize = 10)",
               "tolp_wait(args[1], args[2], sleep_ms = 2, threads = 2L)"), script)
  for (ending in c(".fastq", ".tolp")) {
    out <- file.path(dir, paste0("shared", ending))
    runs <- lapply(inputs, function(input) {
      processx::process$new(file.path(R.home("bin"), "Rscript"), c(script, input, out),
                            stdout = NULL, stderr = "|",
                            env = c("current", R_LIBS = paste(.libPaths(), collapse = ":")))
    })
    for (p in runs) p$wait(60000)
    expect_identical(vapply(runs, function(p) p$get_exit_status(), 0L), c(0L, 0L))
    names <- reads_under(out)$name
    expect_true(identical(names, paste0("a", 0:599)) || identical(names, paste0("b", 0:599)),
                info = ending)
  }
  expect_false(any(grepl("tolp-incomplete", list.files(dir))))
})
