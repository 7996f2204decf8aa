# Duplication levels, over-represented sequences and adapter content: the
# tables, their flags in the report, and their figures.

reads_with <- function(sequence) {
  data.frame(name = paste0("r", seq_along(sequence)), sequence = sequence,
             quality = strrep("I", nchar(sequence)), stringsAsFactors = FALSE)
}

# `n` different 12-base sequences built from AC, CA, GT and TG, so that no
# adapter k-mer and no run of A or G can occur in them.
distinct_sequences <- function(n) {
  codes <- c("AC", "CA", "GT", "TG")
  vapply(seq_len(n) - 1L, function(i) paste(codes[(i %/% 4^(0:5)) %% 4 + 1], collapse = ""), "")
}

universal <- "AGATCGGAAGAG"
truseq_30 <- "AGATCGGAAGAGCACACGTCTGAACTCCAG"
# FastQC's name for it: the reverse complement of this primer holds it.
truseq_30_source <- "Illumina Multiplexing PCR Primer 2.01 (100% over 30bp)"

test_that("the sequence tables count duplicates, frequent sequences and adapters", {
  input <- write_fastq(reads_with(c("CATCATCAT", "CATCATCAT", "CATCATCAT", "TTGCA", "TTGCA",
                                    truseq_30)))
  # Without sequence figures the detail is the quantile table alone.
  expect_identical(names(tolp_summary_detail(input)), "R1")
  detail <- tolp_summary_detail(input, sequences = TRUE)
  expect_identical(names(detail), c("R1", "duplication_levels_R1", "duplication_totals_R1",
                                    "overrepresented_sequences_R1", "adapter_content_R1",
                                    "per_sequence_quality_R1", "per_sequence_gc_R1",
                                    "per_tile_quality_R1"))
  expect_identical(detail$R1, tolp_summary_detail(input)$R1)
  levels <- detail$duplication_levels_R1
  expect_identical(levels$level, c(as.character(1:9), ">10", ">50", ">100", ">500", ">1k",
                                   ">5k", ">10k"))
  expect_equal(levels$distinct_percent, c(rep(100 / 3, 3), rep(0, 13)))
  expect_equal(levels$reads_percent, c(100 / 6, 200 / 6, 50, rep(0, 13)))
  expect_equal(detail$duplication_totals_R1,
               data.frame(tracked_reads = 6, distinct_sequences = 3, remaining_percent = 50))
  expect_equal(detail$overrepresented_sequences_R1,
               data.frame(sequence = c("CATCATCAT", "TTGCA", truseq_30), count = c(3, 2, 1),
                          percent = c(50, 100 / 3, 100 / 6),
                          source = c(NA, NA, truseq_30_source),
                          stringsAsFactors = FALSE))
  content <- detail$adapter_content_R1
  expect_identical(unique(content$adapter),
                   c("Illumina Universal Adapter", "Illumina Small RNA 3' Adapter",
                     "Illumina Small RNA 5' Adapter", "Nextera Transposase Sequence",
                     "SOLID Small RNA Adapter", "Poly-A", "Poly-G"))
  expect_identical(range(content$position), c(1L, 30L))
  expect_equal(content$fraction[content$adapter == "Illumina Universal Adapter"],
               rep(1 / 6, 30))
  expect_true(all(content$fraction[content$adapter != "Illumina Universal Adapter"] == 0))
  expect_tolp_error(tolp_summary_detail(input, sequences = NA),
                    "`sequences` must be TRUE or FALSE")
})

test_that("the sequence tables do not depend on the thread count or the block size", {
  old <- tolp_options(blocksize = 113)
  on.exit(do.call(tolp_options, old))
  one <- tolp_summary_detail(c(sample_r1(), sample_r2()), threads = 1, sequences = TRUE)
  expect_identical(tolp_summary_detail(c(sample_r1(), sample_r2()), threads = 4,
                                       sequences = TRUE), one)
  do.call(tolp_options, old)
  expect_identical(tolp_summary(c(sample_r1(), sample_r2()), threads = 3,
                                detail = TRUE)$adapter_content_R2, one$adapter_content_R2)
})

sequence_modules <- c("Sequence Duplication Levels", "Overrepresented sequences",
                      "Adapter Content")

test_that("the sequence modules are flagged by FastQC's limits", {
  modules_of <- function(sequence) {
    modules <- tolp_qc_flags(tolp_summary(write_fastq(reads_with(sequence)), detail = TRUE))
    modules[modules$module %in% sequence_modules, c("module", "value", "status")]
  }
  unique_2000 <- distinct_sequences(2000)
  with_adapter <- function(n) {
    c(paste0("CC", universal, unique_2000[seq_len(n)]), unique_2000[-seq_len(n)])
  }
  # Duplication is graded by the share of reads that deduplication keeps.
  cases <- list(
    list(unique_2000, c(100, 0, 0), c("pass", "pass", "pass")),
    # One sequence three times in 2000 reads: 0.15 %.
    list(c(rep(unique_2000[1], 3), unique_2000[4:2000]), c(99.9, 0.15, 0),
         c("pass", "warn", "pass")),
    list(c(rep(unique_2000[1], 25), unique_2000[26:2000]), c(98.8, 1.25, 0),
         c("pass", "fail", "pass")),
    # Every sequence twice: half the reads remain, each sequence is exactly 0.1 %.
    list(rep(unique_2000[1:1000], 2), c(50, 0, 0), c("warn", "pass", "pass")),
    list(rep(unique_2000[1:666], 3), c(100 / 3, 100 / 666, 0), c("fail", "warn", "pass")),
    list(with_adapter(150), c(100, 0, 7.5), c("pass", "pass", "warn")),
    list(with_adapter(250), c(100, 0, 12.5), c("pass", "pass", "fail")))
  for (case in cases) {
    modules <- modules_of(case[[1]])
    expect_identical(modules$module, sequence_modules)
    expect_equal(modules$value, case[[2]], tolerance = 1e-9)
    expect_identical(modules$status, case[[3]])
  }
  # Without the detail, or without reads, there is nothing to judge.
  plain <- tolp_qc_flags(tolp_summary(write_fastq(reads_with(unique_2000))))
  expect_identical(unique(plain$status[plain$module %in% sequence_modules]), "no data")
  empty <- tolp_qc_flags(tolp_summary(write_fastq(make_reads(0)), detail = TRUE))
  expect_identical(unique(empty$status), "no data")
})

test_that("the figures draw the tables", {
  qc <- tolp_summary(write_fastq(reads_with(c(rep(truseq_30, 3), distinct_sequences(20)))),
                     detail = TRUE)
  # 21 distinct sequences in 23 reads; the adapter read makes up 3 / 23.
  duplication <- ggplot2::autoplot(qc, "duplication")
  expect_identical(duplication$labels$subtitle, "Reads left after deduplication: R1: 91.3%")
  built <- ggplot2::ggplot_build(duplication)$data[[1]]
  expect_equal(sort(built$y[built$x == 1]), sort(c(100 * 20 / 21, 100 * 20 / 23)))
  bars <- ggplot2::ggplot_build(ggplot2::autoplot(qc, "overrepresented"))$data[[1]]
  # Every sequence is over-represented here; the ten most frequent are drawn.
  expect_equal(sort(bars$xmax, decreasing = TRUE), c(300 / 23, rep(100 / 23, 9)))
  adapters <- ggplot2::ggplot_build(ggplot2::autoplot(qc, "adapter_content"))
  # Two limit lines, then the adapters.
  expect_identical(vapply(adapters$data[1:2], function(d) d$yintercept[1], 1), c(5, 10))
  expect_equal(max(adapters$data[[3]]$y), 300 / 23)
})

test_that("the report carries the sequence modules' flags, tables and frequent sequences", {
  dir <- local_dir()
  # The JSON object the page draws from.
  page_data <- function(path) {
    text <- paste(readLines(path, warn = FALSE), collapse = "\n")
    json <- sub("(?s).*<script id=\"tolp-data\" type=\"application/json\">(.*?)</script>.*", "\\1",
                text, perl = TRUE)
    jsonlite::fromJSON(json, simplifyVector = FALSE)
  }
  status_of <- function(sample, module) {
    unlist(sample$flags$status)[unlist(sample$flags$module) == module]
  }
  input <- write_fastq(reads_with(c(rep(truseq_30, 3), distinct_sequences(20))))
  qc <- tolp_summary(input, detail = TRUE)
  data <- page_data(tolp_report(qc, file.path(dir, "one.html")))
  expect_true(all(c("Sequence Duplication Levels", "Overrepresented sequences",
                    "Adapter Content") %in% unlist(data$limits$module)))
  r1 <- data$samples[[1]]$ends$R1
  expect_true(all(c("duplication_levels", "duplication_totals", "adapter_content") %in% names(r1)))
  listed <- r1$overrepresented_sequences
  expect_identical(listed$sequence[[1]], truseq_30)
  expect_identical(listed$source[[1]], truseq_30_source)
  expect_identical(listed$percent[[1]], 13.04)
  # Several samples: a sample with nothing over-represented lists nothing,
  # and one with 21 sequences over the limit lists the 20 most frequent.
  quiet <- tolp_summary(write_fastq(reads_with(distinct_sequences(2000))), detail = TRUE)
  data <- page_data(tolp_report(list(adapters = qc, clean = quiet, plain = tolp_summary(input)),
                                file.path(dir, "three.html")))
  clean <- data$samples[[2]]$ends$R1$overrepresented_sequences
  expect_identical(c(clean$total, length(clean$sequence)), c(0L, 0L))
  expect_identical(c(listed$total, length(listed$sequence)), c(21L, 20L))
  expect_identical(vapply(data$samples, status_of, "", module = "Overrepresented sequences"),
                   c("fail", "pass", "no data"))
  # A preprocessing result brings detailed summaries before and after.
  run <- tolp_preprocess(input, file.path(dir, "out.fastq"))
  data <- page_data(tolp_report(run, file.path(dir, "pp.html")))
  stages <- Filter(function(s) identical(s$stage, "before") || identical(s$stage, "after"),
                   data$samples)
  expect_length(stages, 2L)
  for (s in stages) {
    expect_true(all(c("adapter_content", "duplication_levels") %in% names(s$ends$R1)))
  }
})
