reads_df <- function(name, sequence, quality) {
  data.frame(name = name, sequence = sequence, quality = quality, stringsAsFactors = FALSE)
}

summary_call <- function(input, phred33 = TRUE, min_overlap = 4L, max_mismatch_rate = 0,
                         max_reads = 0, threads = 1L) {
  .Call(tolp:::`_tolp_rcpp_tolp_summary`, input, phred33, min_overlap, max_mismatch_rate,
        max_reads, threads)
}

end_names <- function(end) {
  paste0(c("basic_stats_", "per_base_quality_", "per_base_content_", "length_distribution_",
           "avg_read_quality_"), end)
}

test_that("one read gives exact tables with either quality offset", {
  input <- write_fastq(reads_df("r", "ACGTN", "IIIII"))
  for (case in list(list(TRUE, 40), list(FALSE, 9))) {
    result <- summary_call(input, phred33 = case[[1]])
    score <- case[[2]]
    expect_identical(names(result), end_names("R1"))
    expect_identical(result$basic_stats_R1,
                     data.frame(total_sequences = 1, total_bases = 5, seq_len_min = 5,
                                seq_len_mean = 5, seq_len_max = 5, gc_percent = 40))
    expect_identical(result$per_base_quality_R1,
                     data.frame(position = 1:5, mean_q = rep(score, 5), n = rep(1L, 5)))
    expect_identical(result$per_base_content_R1,
                     data.frame(position = 1:5, base = c("A", "C", "G", "T", "N"),
                                count = rep(1, 5), fraction = rep(1, 5),
                                stringsAsFactors = FALSE))
    expect_identical(result$length_distribution_R1, data.frame(length = 5L, count = 1))
    expect_identical(result$avg_read_quality_R1,
                     data.frame(avg_quality = as.integer(score), count = 1))
  }
})

test_that("bases are upper-cased, lengths vary and empty reads are left out", {
  input <- write_fastq(reads_df(c("a", "b", "empty"), c("acg", "ACGTA", ""),
                                c("III", "IIIDD", "")))
  result <- summary_call(input)
  expect_identical(result$basic_stats_R1,
                   data.frame(total_sequences = 2, total_bases = 8, seq_len_min = 3,
                              seq_len_mean = 4, seq_len_max = 5, gc_percent = 50))
  expect_identical(result$per_base_quality_R1,
                   data.frame(position = 1:5, mean_q = c(40, 40, 40, 35, 35),
                              n = c(2L, 2L, 2L, 1L, 1L)))
  expect_identical(result$per_base_content_R1,
                   data.frame(position = c(1L, 2L, 3L, 4L, 5L), base = c("A", "C", "G", "T", "A"),
                              count = c(2, 2, 2, 1, 1), fraction = rep(1, 5),
                              stringsAsFactors = FALSE))
  expect_identical(result$length_distribution_R1, data.frame(length = c(3L, 5L), count = c(1, 1)))
  expect_identical(result$avg_read_quality_R1,
                   data.frame(avg_quality = c(38L, 40L), count = c(1, 1)))
})

test_that("an empty input gives zeros, NA and empty tables", {
  result <- summary_call(write_fastq(make_reads(0)))
  expect_identical(result$basic_stats_R1,
                   data.frame(total_sequences = 0, total_bases = 0, seq_len_min = 0,
                              seq_len_mean = NA_real_, seq_len_max = 0, gc_percent = NA_real_))
  expect_identical(result$per_base_quality_R1,
                   data.frame(position = integer(), mean_q = numeric(), n = integer()))
  expect_identical(result$per_base_content_R1,
                   data.frame(position = integer(), base = character(), count = numeric(),
                              fraction = numeric(), stringsAsFactors = FALSE))
  expect_identical(result$length_distribution_R1,
                   data.frame(length = integer(), count = numeric()))
  expect_identical(result$avg_read_quality_R1,
                   data.frame(avg_quality = integer(), count = numeric()))
})

test_that("pairs add R2 tables and insert sizes only when some pair overlaps", {
  dir <- local_dir()
  r1 <- write_fastq(reads_df(c("a", "b"), c("ACGTACGT", "AAAAAAAA"), "IIIIIIII"),
                    file.path(dir, "r1.fastq"))
  r2 <- write_fastq(reads_df(c("a", "b"), c("AAACGTAC", "AAAAAAAA"), "IIIIIIII"),
                    file.path(dir, "r2.fastq"))
  result <- summary_call(c(r1, r2))
  expect_identical(names(result), c(end_names("R1"), end_names("R2"), "insert_size"))
  expect_identical(result$insert_size, data.frame(insert_size = 10L, count = 1))
  expect_identical(result$basic_stats_R2$total_sequences, 2)

  r2_apart <- write_fastq(reads_df(c("a", "b"), c("CCCCCCCC", "AAAAAAAA"), "IIIIIIII"),
                          file.path(dir, "r2_apart.fastq"))
  expect_identical(names(summary_call(c(r1, r2_apart))), c(end_names("R1"), end_names("R2")))
})

test_that("an empty mate is left out of its tables and gives no insert size", {
  dir <- local_dir()
  r1 <- write_fastq(reads_df(c("a", "b"), c("ACGTACGT", "ACGTACGT"), "IIIIIIII"),
                    file.path(dir, "r1.fastq"))
  r2 <- write_fastq(reads_df(c("a", "b"), c("", "AAACGTAC"), c("", "IIIIIIII")),
                    file.path(dir, "r2.fastq"))
  result <- summary_call(c(r1, r2))
  expect_identical(result$basic_stats_R2$total_sequences, 1)
  expect_identical(result$per_base_quality_R2$n, rep(1L, 8))
  expect_identical(result$insert_size, data.frame(insert_size = 10L, count = 1))
})

test_that("max_reads limits the reads summarised", {
  input <- write_fastq(make_reads(100))
  expect_identical(summary_call(input, max_reads = 10)$basic_stats_R1$total_sequences, 10)
  expect_identical(summary_call(input, max_reads = 0)$basic_stats_R1$total_sequences, 100)
  expect_identical(tolp_summary(input, max_reads = 10)$basic_stats_R1$total_sequences, 10)
})

test_that("summary refuses no inputs or more than two", {
  for (input in list(character(), c("a", "b", "c"))) {
    expect_tolp_error(summary_call(input), "input must contain 1 or 2 fastq files")
  }
  expect_error(.Call(tolp:::`_tolp_rcpp_tolp_summary`, "a", TRUE, 10L, 0.1, 1L),
               "Incorrect number of arguments (5), expecting 6", fixed = TRUE)
  expect_tolp_error(tolp_summary(c("a", "b", "c")), "`input` must hold one or two paths")
  expect_tolp_error(tolp_summary("a", max_reads = 0), "`max_reads` must be a whole number >= 1")
  expect_tolp_error(tolp_summary("a", phred33 = NA), "`phred33` must be TRUE or FALSE")
})

test_that("the sample pairs give identical summaries with 1 and 8 threads", {
  old <- tolp_options(blocksize = 113)
  on.exit(do.call(tolp_options, old))
  one <- tolp_summary(c(sample_r1(), sample_r2()), threads = 1)
  eight <- tolp_summary(c(sample_r1(), sample_r2()), threads = 8)
  expect_identical(one, eight)
  expect_s3_class(one, "tolp_summary")
  expect_identical(one$basic_stats_R1$total_sequences, 2000)
  expect_identical(one$per_base_quality_R2$n, rep(2000L, 150))
  expect_gt(sum(one$insert_size$count), 1000)
  single <- tolp_summary(sample_r1(), threads = 8)
  expect_identical(unclass(single), unclass(one)[end_names("R1")])
})

test_that("a detailed summary is the summary and its sequence detail at any thread count", {
  old <- tolp_options(blocksize = 113)
  on.exit(do.call(tolp_options, old))
  with_quantile_names <- function(detail) {
    ends <- names(detail) %in% c("R1", "R2")
    names(detail)[ends] <- paste0("per_base_quality_quantiles_", names(detail)[ends])
    detail
  }
  inputs <- list(pair = c(sample_r1(), sample_r2()), single = sample_r1())
  for (input in inputs) {
    for (max_reads in list(NULL, 300)) {
      one <- tolp_summary(input, threads = 1, max_reads = max_reads, detail = TRUE)
      expect_identical(tolp_summary(input, threads = 8, max_reads = max_reads, detail = TRUE),
                       one)
      parts <- c(unclass(tolp_summary(input, max_reads = max_reads)),
                 with_quantile_names(tolp_summary_detail(input, max_reads = max_reads,
                                                         sequences = TRUE)))
      expect_identical(unclass(one), parts)
    }
  }
})

test_that("a summary prints its counts and plots four panels", {
  qc <- tolp_summary(c(sample_r1(), sample_r2()))
  out <- capture.output(print(qc))
  expect_identical(out[1], "tolp summary: read pairs")
  expect_match(out[2], "^  R1: 2,000 reads, 300,000 bases, length 150-150 \\(mean 150\\), GC ")
  expect_match(out[4], "^  insert size: [0-9,]+ pairs overlap, median [0-9]+, range ")
  png_file <- tempfile(fileext = ".png")
  grDevices::png(png_file, width = 900, height = 700)
  expect_identical(plot(qc), qc)
  grDevices::dev.off()
  expect_gt(file.size(png_file), 10000)
  single <- tolp_summary(sample_r1(), max_reads = 50)
  expect_identical(capture.output(print(single))[1], "tolp summary: single reads")
  grDevices::png(png_file)
  expect_no_error(plot(single))
  grDevices::dev.off()
})
