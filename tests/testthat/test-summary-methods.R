# print, format, summary, as.data.frame and plot of tolp_summary results,
# on a tiny pair whose figures are worked out by hand.

# Reads of top quality (Phred 40), one per sequence.
good_reads <- function(sequence, name = paste0("r", seq_along(sequence))) {
  data.frame(name = name, sequence = sequence, quality = strrep("I", nchar(sequence)),
             stringsAsFactors = FALSE)
}

tiny_pair_summary <- function(dir) {
  r1 <- write_fastq(good_reads(c("ACGTACGT", "AAAAAAAA")),
                    file.path(dir, "r1.fastq"))
  r2 <- write_fastq(good_reads(c("AAACGTAC", "AAAAAAAC")),
                    file.path(dir, "r2.fastq"))
  tolp_summary(c(r1, r2), min_overlap = 4, max_mismatch_rate = 0)
}

test_that("format gives a line per read end and one for insert sizes", {
  dir <- local_dir()
  qc <- tiny_pair_summary(dir)
  end_line <- "  %s: 2 reads, 16 bases, length 8-8 (mean 8), GC 25%%, mean quality 40"
  expected <- c("tolp summary: read pairs", sprintf(end_line, "R1"), sprintf(end_line, "R2"),
                "  insert size: 1 pairs overlap, median 10, range 10-10")
  expect_identical(format(qc), expected)
  expect_identical(capture.output(print(qc)), expected)
  capture.output(shown <- withVisible(print(qc)))
  expect_identical(shown, list(value = qc, visible = FALSE))
})

test_that("large figures print with separators, never in scientific notation", {
  dir <- local_dir()
  cases <- list(
    list(input = sample_r1(),
         line = "^  R1: 2,000 reads, 300,000 bases, length 150-150 \\(mean 150\\), GC ",
         cells = c("2,000", "300,000")),
    list(input = write_fastq(good_reads(strrep("ACGT", 25000)),
                             file.path(dir, "long.fastq")),
         line = "^  R1: 1 reads, 100,000 bases, length 100,000-100,000 \\(mean 100,000\\), GC 50%",
         cells = "100,000"))
  for (case in cases) {
    qc <- tolp_summary(case$input)
    expect_match(format(qc)[2], case$line)
    table_text <- capture.output(print(summary(qc)))
    for (text in list(format(qc), capture.output(print(qc)), table_text)) {
      expect_false(any(grepl("e\\+", text)), info = case$line)
    }
    for (cell in case$cells) expect_true(any(grepl(cell, table_text, fixed = TRUE)))
  }
  # The numbers themselves stay numbers.
  expect_identical(summary(tolp_summary(sample_r1()))$bases, 300000)
})

test_that("an empty input says no reads, for single reads and pairs", {
  empty <- write_fastq(make_reads(0))
  cases <- list(
    list(input = empty, lines = c("tolp summary: single reads", "  R1: no reads")),
    list(input = c(empty, empty),
         lines = c("tolp summary: read pairs", "  R1: no reads", "  R2: no reads",
                   "  insert size: no overlapping pairs")))
  for (case in cases) {
    qc <- tolp_summary(case$input)
    expect_identical(format(qc), case$lines)
    ends <- summary(qc)
    expect_identical(ends$reads, rep(0, length(case$input)))
    for (column in c("length_min", "length_mean", "length_max", "gc_percent", "mean_quality",
                     "insert_size_median")) {
      expect_true(all(is.na(ends[[column]])), info = column)
    }
    expect_no_error(capture.output(print(ends)))
    long <- as.data.frame(qc)
    expect_identical(unique(long$table), "basic_stats")
    expect_identical(nrow(long), 6L * length(case$input))
  }
})

test_that("summary gives one row per end, and samples bind into one table", {
  dir <- local_dir()
  pair <- summary(tiny_pair_summary(dir))
  expect_s3_class(pair, "data.frame")
  expect_equal(as.data.frame(unclass(pair), stringsAsFactors = FALSE),
               data.frame(end = c("R1", "R2"), reads = 2, bases = 16, length_min = 8,
                          length_mean = 8, length_max = 8, gc_percent = 25,
                          mean_quality = 40, insert_size_median = 10,
                          stringsAsFactors = FALSE))
  single <- summary(tolp_summary(sample_r1(), max_reads = 10))
  both <- rbind(pair, single)
  expect_identical(both$end, c("R1", "R2", "R1"))
  expect_identical(both$insert_size_median, c(10, 10, NA))
  expect_identical(both$reads, c(2, 2, 10))
})

test_that("the insert-size median is weighted by the pair counts", {
  dir <- local_dir()
  # One pair overlaps with an insert of 10, three with 12 (a 4-base overlap).
  r1 <- c("ACGTACGT", rep("GGCCTTAA", 3))
  r2 <- c("AAACGTAC", rep("ATGCTTAA", 3))
  qc <- tolp_summary(c(write_fastq(good_reads(r1), file.path(dir, "r1.fastq")),
                       write_fastq(good_reads(r2), file.path(dir, "r2.fastq"))),
                     min_overlap = 4, max_mismatch_rate = 0)
  expect_identical(qc$insert_size, data.frame(insert_size = c(10L, 12L), count = c(1, 3)))
  expect_identical(summary(qc)$insert_size_median, rep(12, 2))
  expect_identical(format(qc)[4], "  insert size: 4 pairs overlap, median 12, range 10-12")
})

test_that("as.data.frame holds every figure of every table in long form", {
  dir <- local_dir()
  qc <- tiny_pair_summary(dir)
  long <- as.data.frame(qc)
  expect_identical(names(long), c("end", "table", "key", "name", "value"))
  pick <- function(end, table, name) {
    rows <- long[long$table == table & long$name == name & long$end %in% end, ]
    rows[c("key", "value")]
  }
  for (end in c("R1", "R2")) {
    table <- function(kind) qc[[paste0(kind, "_", end)]]
    stats <- table("basic_stats")
    expect_identical(pick(end, "basic_stats", "total_bases")$value, stats$total_bases)
    quality <- table("per_base_quality")
    expect_equal(pick(end, "per_base_quality", "n"),
                 data.frame(key = as.double(quality$position), value = as.double(quality$n)),
                 ignore_attr = TRUE)
    content <- table("per_base_content")
    for (base in unique(content$base)) {
      rows <- content[content$base == base, ]
      expect_equal(pick(end, "per_base_content", paste0("count_", base)),
                   data.frame(key = as.double(rows$position), value = rows$count),
                   ignore_attr = TRUE)
      expect_equal(pick(end, "per_base_content", paste0("fraction_", base))$value,
                   rows$fraction)
    }
    lengths <- table("length_distribution")
    expect_equal(pick(end, "length_distribution", "count"),
                 data.frame(key = as.double(lengths$length), value = lengths$count),
                 ignore_attr = TRUE)
  }
  inserts <- long[long$table == "insert_size", ]
  expect_identical(inserts$end, NA_character_)
  expect_identical(c(inserts$key, inserts$value), c(10, 1))
  expect_identical(sum(long$table == "basic_stats"), 12L)
})

test_that("plot takes a title and graphical parameters without warnings", {
  dir <- local_dir()
  qc <- tiny_pair_summary(dir)
  draw <- function(...) {
    path <- tempfile(fileext = ".png", tmpdir = dir)
    grDevices::png(path, width = 600, height = 500)
    on.exit(grDevices::dev.off())
    expect_no_warning(expect_identical(plot(qc, ...), qc))
    path
  }
  bytes <- function(path) readBin(path, "raw", file.size(path))
  titled <- draw(main = "A")
  untitled <- draw(main = "")
  expect_false(identical(bytes(titled), bytes(untitled)))
  draw()
  draw(main = "A", cex = 0.8, col.main = "red")
})
