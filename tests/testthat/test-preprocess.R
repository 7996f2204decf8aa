# tolp_preprocess() through R: its argument checks, and whole runs.

revcomp_of <- function(s) {
  vapply(strsplit(chartr("ACGT", "TGCA", s), ""), function(b) paste(rev(b), collapse = ""),
         character(1))
}

# Reproducible random sequences of n bases drawn from `bases`.
random_sequences <- function(count, n, seed, bases = c("A", "C", "G", "T")) {
  withr::with_seed(seed, vapply(seq_len(count), function(i) {
    paste(sample(bases, n, replace = TRUE), collapse = "")
  }, character(1)))
}

reads_of <- function(name, sequence, quality = strrep("I", nchar(sequence))) {
  data.frame(name = name, sequence = sequence, quality = quality, stringsAsFactors = FALSE)
}

test_that("every argument is checked before any file is touched", {
  dir <- local_dir()
  pair <- file.path(dir, c("in_R1.fastq", "in_R2.fastq"))
  out <- file.path(dir, c("out_R1.fastq", "out_R2.fastq"))
  missing_folder <- file.path(dir, "no-such-folder")
  whole <- function(arg) sprintf("`%s` must be a whole number", arg)
  cases <- list(
    list(list(input = character()), "`input` must be a character vector of 1 or more non-empty paths"),
    list(list(input = c(pair, "in_R3.fastq")), "`input` must hold one or two paths"),
    list(list(input = c(pair[1], NA)), "`input` must be a character vector of 1 or more non-empty paths"),
    list(list(output = out[1]), "output must have the same length as input"),
    list(list(output = c(out[1], "")), "`output` must be a character vector of 1 or more non-empty paths"),
    list(list(adapter = "ACGU"), "`adapter` must be NULL, FALSE or one or two sequences of A, C, G, T and N"),
    list(list(adapter = ""), "`adapter` must be NULL, FALSE or one or two sequences of A, C, G, T and N"),
    list(list(adapter = c("A", "C", "G")), "`adapter` must be NULL, FALSE or one or two sequences of A, C, G, T and N"),
    list(list(adapter = NA_character_), "`adapter` must be NULL, FALSE or one or two sequences of A, C, G, T and N"),
    list(list(adapter = 1), "`adapter` must be NULL, FALSE or one or two sequences of A, C, G, T and N"),
    list(list(adapter = TRUE), "`adapter` must be NULL, FALSE or one or two sequences of A, C, G, T and N"),
    list(list(indels = NA), "`indels` must be TRUE or FALSE"),
    list(list(check_pairs = "no"), "`check_pairs` must be TRUE or FALSE"),
    list(list(input = pair[1], output = out[1], adapter = c("ACGT", "TGCA")),
         "`adapter` must be a single sequence for single-end input"),
    list(list(quality_cutoff = -1), "quality_cutoff must be between 0 and 93"),
    list(list(quality_cutoff = 94), "quality_cutoff must be between 0 and 93"),
    list(list(quality_cutoff = 20.5), whole("quality_cutoff")),
    list(list(quality_cutoff = "20"), whole("quality_cutoff")),
    list(list(quality_cutoff_5 = NA), whole("quality_cutoff_5")),
    list(list(quality_cutoff_5 = 94), "quality_cutoff_5 must be between 0 and 93"),
    list(list(min_length = -1), "min_length must be >= 0"),
    list(list(min_length = c(10, 20)), whole("min_length")),
    list(list(min_length = 2^31), whole("min_length")),
    list(list(max_n = -1), "`max_n` must be Inf, a whole number >= 0, or a fraction between 0 and 1"),
    list(list(max_n = 1.5), "`max_n` must be Inf, a whole number >= 0, or a fraction between 0 and 1"),
    list(list(max_n = NA_real_), "`max_n` must be Inf, a whole number >= 0, or a fraction between 0 and 1"),
    list(list(max_n = "2"), "`max_n` must be Inf, a whole number >= 0, or a fraction between 0 and 1"),
    list(list(poly_g = NA), "`poly_g` must be TRUE or FALSE"),
    list(list(poly_g = "yes"), "`poly_g` must be TRUE or FALSE"),
    list(list(unpaired = out[1]), "`unpaired` must be NULL or two paths: R1 and R2"),
    list(list(unpaired = c("", "u2.fastq")),
         "`unpaired` must be a character vector of 1 or more non-empty paths"),
    list(list(input = pair[1], output = out[1], unpaired = c("u1.fastq", "u2.fastq")),
         "`unpaired` is for read pairs: leave it NULL for single-end input"),
    list(list(report = file.path(dir, "report.txt")), "`report` must be NULL or one path ending in .json"),
    list(list(report = file.path(dir, ".json")), "`report` must be NULL or one path ending in .json"),
    list(list(report = file.path(dir, c("a.json", "b.json"))),
         "`report` must be NULL or one path ending in .json"),
    list(list(report = NA_character_), "`report` must be NULL or one path ending in .json"),
    list(list(report = file.path(missing_folder, "report.json")),
         sprintf("`report` is in a folder that does not exist: %s", missing_folder)),
    list(list(error_rate = 1.5), "error_rate must be >= 0 and < 1"),
    list(list(error_rate = -0.1), "error_rate must be >= 0 and < 1"),
    list(list(error_rate = 1), "error_rate must be >= 0 and < 1"),
    list(list(error_rate = NA_real_), "`error_rate` must be a number"),
    list(list(min_overlap = 0), "min_overlap must be >= 1"),
    list(list(min_overlap = 2.5), whole("min_overlap")),
    list(list(threads = 0), "`threads` must be a whole number >= 1"),
    list(list(trim_front = -1), "trim_front must be >= 0"),
    list(list(trim_front = c(1, 2, 3)), "`trim_front` must be one whole number, or two for pairs (R1's and R2's)"),
    list(list(trim_front = 1.5), "`trim_front` must be one whole number, or two for pairs (R1's and R2's)"),
    list(list(trim_front = NA), "`trim_front` must be one whole number, or two for pairs (R1's and R2's)"),
    list(list(trim_tail = "3"), "`trim_tail` must be one whole number, or two for pairs (R1's and R2's)"),
    list(list(trim_tail = c(0, -2)), "trim_tail must be >= 0"),
    list(list(input = pair[1], output = out[1], trim_tail = c(1, 2)),
         "trim_tail must be one number, or two for pairs (R1's and R2's)"),
    list(list(max_length = 0), "max_length must be Inf or a whole number >= 1"),
    list(list(max_length = 100.5), "max_length must be Inf or a whole number >= 1"),
    list(list(max_length = NA_real_), "`max_length` must be a number"),
    list(list(max_length = 10), "max_length must be >= min_length"),
    list(list(low_complexity = 1.5), "low_complexity must be between 0 and 1"),
    list(list(low_complexity = -0.1), "low_complexity must be between 0 and 1"),
    list(list(low_complexity = "0.3"), "`low_complexity` must be a number"),
    list(list(umi = 8), "`umi` must be NULL or a list of from, length and optionally skip and index"),
    list(list(umi = list("R1", 8)), "`umi` must be NULL or a list of from, length and optionally skip and index"),
    list(list(umi = list(from = "R1")), "`umi` must be NULL or a list of from, length and optionally skip and index"),
    list(list(umi = list(from = "R1", length = 8, offset = 2)),
         "`umi` must be NULL or a list of from, length and optionally skip and index"),
    list(list(umi = list(from = "I1", length = 8)), "`umi$from` must be \"R1\", \"R2\" or \"index\""),
    list(list(umi = list(from = c("R1", "R2"), length = 8)),
         "`umi$from` must be \"R1\", \"R2\" or \"index\""),
    list(list(umi = list(from = "R1", length = 7.5)), "`umi$length` must be a whole number"),
    list(list(umi = list(from = "R1", length = 8, skip = NA)), "`umi$skip` must be a whole number"),
    list(list(umi = list(from = "R1", length = 0)), "umi length must be between 1 and 64"),
    list(list(umi = list(from = "R1", length = 65)), "umi length must be between 1 and 64"),
    list(list(umi = list(from = "R2", length = 8, skip = -1)), "umi skip must be >= 0"),
    list(list(input = pair[1], output = out[1], umi = list(from = "R2", length = 8)),
         "umi from R2 needs paired input"),
    list(list(umi = list(from = "index", length = 8)),
         "`umi$index` must name the index reads when `umi$from` is \"index\""),
    list(list(umi = list(from = "index", length = 8, index = c("a.fq", "b.fq"))),
         "`umi$index` must be one path"),
    list(list(umi = list(from = "index", length = 8, index = "")),
         "`umi$index` must be a character vector of 1 or more non-empty paths"),
    list(list(umi = list(from = "R1", length = 8, index = "I1.fastq")),
         "`umi$index` is only for `umi$from = \"index\"`"))
  for (case in cases) {
    args <- utils::modifyList(list(input = pair, output = out), case[[1]])
    expect_tolp_error(do.call(tolp_preprocess, args), case[[2]])
  }
  expect_identical(list.files(dir), character())
})

test_that("outputs are the same at 1 and 4 threads, in every output format", {
  dir <- local_dir()
  input <- c(sample_r1(), sample_r2())
  reads_by_ending <- list()
  for (ending in c(".fastq", ".fastq.gz", ".fastq.zst", ".tolp")) {
    output <- file.path(dir, paste0("out_R", 1:2, ending))
    unpaired <- file.path(dir, paste0("single_R", 1:2, ending))
    results <- list()
    expect_same_files_across_threads(function(threads) {
      results[[length(results) + 1L]] <<- tolp_preprocess(
        input, output, adapter = "AGATCGGAAGAGC", poly_g = TRUE, quality_cutoff = 25,
        quality_cutoff_5 = 10, min_length = 140, max_n = 0.01, unpaired = unpaired,
        threads = threads)
    }, c(output, unpaired), threads = c(1L, 4L))
    expect_identical(results[[2]], results[[1]], info = ending)
    # One file at a time: files converted together are read in lock-step.
    reads_by_ending[[ending]] <- lapply(c(output, unpaired), function(path) {
      back <- file.path(dir, "back.fastq")
      tolp_convert(path, back)
      read_fastq(back)
    })
  }
  for (ending in names(reads_by_ending)[-1]) {
    expect_identical(reads_by_ending[[ending]], reads_by_ending[[".fastq"]], info = ending)
  }
})

test_that("records in are records out plus those dropped, and the outputs hold what is counted", {
  dir <- local_dir()
  for (input in list(c(sample_r1(), sample_r2()), sample_r1())) {
    n <- length(input)
    output <- file.path(dir, paste0("out_R", seq_len(n), ".fastq"))
    # Every trimmed read is too short, and reads with an N have too many.
    x <- tolp_preprocess(input, output, adapter = "AGATCGGAAGAGC", min_length = 150,
                         max_n = 0)
    records <- x$records
    expect_identical(names(records), c("input", "output", "too_short", "too_long", "too_many_n",
                                       "low_complexity"))
    expect_identical(records[["input"]], 2000)
    expect_identical(records[["input"]], sum(records[-1]))
    expect_gt(records[["too_short"]], 0)
    expect_gt(records[["too_many_n"]], 0)
    expect_identical(x$paired, n == 2L)
    expect_identical(x$mates$mate, c("R1", "R2")[seq_len(n)])
    expect_identical(x$mates$reads_in, rep(2000, n))
    expect_identical(x$mates$bases_in, rep(300000, n))
    expect_identical(x$mates$reads_out, rep(records[["output"]], n))
    for (i in seq_len(n)) {
      written <- read_fastq(output[i])
      expect_identical(nrow(written), as.integer(records[["output"]]))
      expect_identical(sum(nchar(written$sequence)), as.integer(x$mates$bases_out[i]))
      expect_false(any(grepl("N", written$sequence)))
    }
    expect_identical(summary(x)$records_in, 2000)
  }
})

test_that("pairs lose the adapter by read-through alone, single reads by the adapter given", {
  dir <- local_dir()
  inserts <- random_sequences(3, 40, seed = 7)
  tails <- c(R1 = "AGATCGGAAGAGCACACGTC", R2 = "AGATCGGAAGAGCGTCGTGT")
  names <- paste0("p", 1:3)
  input <- c(write_fastq(reads_of(names, paste0(inserts, tails[["R1"]])), file.path(dir, "r1.fastq")),
             write_fastq(reads_of(names, paste0(revcomp_of(inserts), tails[["R2"]])),
                         file.path(dir, "r2.fastq")))
  output <- file.path(dir, c("out_R1.fastq", "out_R2.fastq"))

  pairs <- tolp_preprocess(input, output)
  expect_identical(read_fastq(output[1]), reads_of(names, inserts))
  expect_identical(read_fastq(output[2]), reads_of(names, revcomp_of(inserts)))
  read_through <- pairs$trimming[pairs$trimming$step == "read_through", ]
  expect_identical(unlist(read_through[c("reads_R1", "bases_R1", "reads_R2", "bases_R2")],
                          use.names = FALSE), c(3, 60, 3, 60))
  expect_identical(sum(pairs$trimming[pairs$trimming$step != "read_through", -1]), 0)
  expect_identical(pairs$adapters, data.frame(mate = c("R1", "R2"), sequence = unname(tails),
                                              reads = c(3, 3)))
  expect_equal(summary(pairs)$percent_read_through, 100)

  single <- tolp_preprocess(input[1], output[1], adapter = "agatcggaagagc")
  expect_identical(single$settings$adapter, "AGATCGGAAGAGC")
  expect_identical(read_fastq(output[1]), reads_of(names, inserts))
  adapter <- single$trimming[single$trimming$step == "adapter", ]
  expect_identical(c(adapter$reads_R1, adapter$bases_R1), c(3, 60))
  expect_false("reads_R2" %in% names(single$trimming))
})

test_that("a mate whose partner failed goes to the unpaired output of its side", {
  dir <- local_dir()
  # Bases of A and C only, so no pair overlaps and read-through cuts nothing;
  # a mate of quality 2 is trimmed to nothing and fails as too short.
  r1 <- random_sequences(4, 30, seed = 1, bases = c("A", "C"))
  r2 <- random_sequences(4, 30, seed = 2, bases = c("A", "C"))
  good <- strrep("I", 30)
  poor <- strrep("#", 30)
  names <- c("both_pass", "r1_fails", "r2_fails", "both_fail")
  input <- c(write_fastq(reads_of(names, r1, c(good, poor, good, poor)), file.path(dir, "r1.fastq")),
             write_fastq(reads_of(names, r2, c(good, good, poor, poor)), file.path(dir, "r2.fastq")))
  output <- file.path(dir, c("out_R1.fastq", "out_R2.fastq"))
  unpaired <- file.path(dir, c("single_R1.fastq", "single_R2.fastq"))
  x <- tolp_preprocess(input, output, unpaired = unpaired)
  expect_identical(read_fastq(output[1]), reads_of(names[1], r1[1]))
  expect_identical(read_fastq(output[2]), reads_of(names[1], r2[1]))
  expect_identical(read_fastq(unpaired[1]), reads_of(names[3], r1[3]))
  expect_identical(read_fastq(unpaired[2]), reads_of(names[2], r2[2]))
  expect_identical(x$records, c(input = 4, output = 1, too_short = 3, too_long = 0,
                                too_many_n = 0, low_complexity = 0))
  expect_identical(x$mates$unpaired_reads, c(1, 1))
  expect_identical(x$mates$unpaired_bases, c(30, 30))
  expect_identical(x$unpaired, unpaired)
})

test_that("a quality cutoff above every quality drops everything and still writes every file", {
  dir <- local_dir()
  output <- file.path(dir, c("out_R1.fastq", "out_R2.fastq"))
  unpaired <- file.path(dir, c("single_R1.fastq", "single_R2.fastq"))
  report <- file.path(dir, "sample.json")
  x <- tolp_preprocess(c(sample_r1(), sample_r2()), output, quality_cutoff = 93,
                       unpaired = unpaired, report = report)
  expect_identical(x$records, c(input = 2000, output = 0, too_short = 2000, too_long = 0,
                                too_many_n = 0, low_complexity = 0))
  expect_identical(file.size(c(output, unpaired)), rep(0, 4))
  expect_identical(x$mates$bases_out, c(0, 0))
  expect_match(format(x)[1], "2,000 read pairs in, 0 out (0.0%)", fixed = TRUE)
  expect_identical(jsonlite::read_json(report)$data$sample$percent_kept, 0L)
})

test_that("a run keeps its paths and settings and writes its report", {
  dir <- local_dir()
  output <- file.path(dir, "out.fastq")
  report <- file.path(dir, "S1.json")
  x <- tolp_preprocess(sample_r1(), output, adapter = "AGATCGGAAGAGC", quality_cutoff = 0,
                       min_length = 0, max_n = 0.5, poly_g = TRUE, report = report,
                       error_rate = 0, min_overlap = 5, quality_cutoff_5 = 3)
  expect_s3_class(x, "tolp_preprocess")
  expect_identical(x$input, sample_r1())
  expect_identical(x$output, output)
  expect_identical(x$unpaired, character())
  expect_identical(x$report, report)
  expect_identical(x$settings, list(adapter = "AGATCGGAAGAGC", quality_cutoff = 0,
                                    quality_cutoff_5 = 3, min_length = 0, max_n = 0.5,
                                    poly_g = TRUE, error_rate = 0, min_overlap = 5,
                                    indels = TRUE, check_pairs = TRUE, trim_front = 0,
                                    trim_tail = 0, max_length = Inf, low_complexity = 0,
                                    umi = NULL, adapter_choice = "given"))
  # Nothing is dropped with the length filter off and half the bases allowed to be N.
  expect_identical(x$records[["output"]], 2000)
  expect_setequal(list.files(dir), c("out.fastq", "S1.json", "S1_mqc.json",
                                    "S1_tolp_preprocess_general_stats_mqc.json"))
  back <- jsonlite::read_json(report, simplifyVector = TRUE)
  expect_identical(back$sample, "S1")
  expect_equal(back$records, as.list(x$records))
  expect_equal(back$mates, x$mates)
  expect_equal(back$trimming, x$trimming)
  expect_identical(back$settings$max_n, 0.5)
})
