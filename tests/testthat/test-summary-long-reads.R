# Summaries of reads longer than 1,000 bases: positions grouped as FastQC
# groups them, each row with its last position, figures over the group's
# bases, every figure still drawn; and memory that does not follow the
# length of the reads.

long_read <- function(name, length, seed) {
  set.seed(seed)
  bases <- sample(c("A", "C", "G", "T", "N"), length, replace = TRUE, prob = c(4, 4, 4, 4, 1))
  scores <- sample(2:40, length, replace = TRUE)
  data.frame(name = name, sequence = paste(bases, collapse = ""),
             quality = rawToChar(as.raw(scores + 33L)), stringsAsFactors = FALSE)
}

# 1,500 bases: positions 1 to 9, then FastQC's groups of 50 (10-49, 50-99,
# ..., 1450-1499) and 1500 alone.
long_reads <- function() {
  reads <- rbind(long_read("a", 1500, 1), long_read("b", 700, 2), long_read("c", 30, 3))
  reads$sequence[2] <- paste0(substr(reads$sequence[2], 1, 99), "AGATCGGAAGAG",
                              substring(reads$sequence[2], 112))
  reads
}

test_that("positions beyond 1,000 bases are grouped, with figures over each group", {
  reads <- long_reads()
  qc <- tolp_summary(write_fastq(reads), detail = TRUE)
  starts <- c(1:9, 10, seq(50, 1500, by = 50))
  ends <- c(1:9, seq(49, 1499, by = 50), 1500)
  quality <- qc$per_base_quality_R1
  expect_identical(names(quality), c("position", "mean_q", "n", "position_end"))
  expect_identical(quality$position, as.integer(starts))
  expect_identical(quality$position_end, as.integer(ends))
  # The bases of a group, counted from the reads themselves.
  depth <- vapply(seq_along(starts), function(g) {
    sum(pmax(0, pmin(nchar(reads$sequence), ends[g]) - starts[g] + 1))
  }, numeric(1))
  expect_identical(quality$n, as.integer(depth))
  scores <- lapply(reads$quality, function(q) as.integer(charToRaw(q)) - 33L)
  quality_sum <- vapply(seq_along(starts), function(g) {
    sum(vapply(scores, function(s) sum(s[intersect(starts[g]:ends[g], seq_along(s))]), 0))
  }, numeric(1))
  expect_equal(quality$mean_q, quality_sum / depth)

  content <- qc$per_base_content_R1
  expect_identical(names(content), c("position", "base", "count", "fraction", "position_end"))
  expect_identical(as.vector(tapply(content$count, content$position, sum)), as.double(depth))
  expect_identical(unique(content[c("position", "position_end")])$position_end, as.integer(ends))
  for (table in c("per_base_quality_quantiles_R1", "adapter_content_R1")) {
    expect_identical(unique(qc[[table]][c("position", "position_end")]),
                     unique(quality[c("position", "position_end")]), info = table,
                     ignore_attr = TRUE)
  }
  # The adapter in read b starts at 100: a third of the reads by the group 100-149.
  universal <- subset(qc$adapter_content_R1, adapter == "Illumina Universal Adapter")
  expect_identical(universal$fraction[universal$position_end >= 100][1], 1 / 3)
  expect_identical(universal$position[universal$fraction > 0][1], 100L)

  figures <- as.data.frame(qc)
  rows <- figures[figures$table == "per_base_quality" & figures$name == "position_end", ]
  expect_identical(rows$key, as.double(starts))
  expect_identical(rows$value, as.double(ends))
  expect_identical(summary(qc)$bases, 2230)
})

test_that("reads of 1,000 bases keep a row per position and no position_end", {
  qc <- tolp_summary(write_fastq(long_read("a", 1000, 4)), detail = TRUE)
  expect_identical(qc$per_base_quality_R1$position, 1:1000)
  for (table in c("per_base_quality_R1", "per_base_content_R1", "per_base_quality_quantiles_R1",
                  "adapter_content_R1")) {
    expect_false("position_end" %in% names(qc[[table]]), info = table)
  }
})

test_that("every figure and the report draw grouped positions, also beside an ungrouped end", {
  reads <- long_reads()
  short <- long_read("x", 100, 5)
  short <- short[rep(1, 3), ]
  short$name <- reads$name
  qc <- tolp_summary(c(write_fastq(reads), write_fastq(short)), detail = TRUE)
  expect_false("position_end" %in% names(qc$per_base_quality_R2))
  for (which in c("quality", "content", "n_content", "adapter_content")) {
    built <- ggplot2::ggplot_build(ggplot2::autoplot(qc, which))
    drawn <- built$data[[length(built$data)]]
    expect_true(max(drawn$x) > 1400 && min(drawn$x) < 2, info = which)
  }
  # The boxes of a group are as wide as the group: 1450-1499 centred at 1474.5.
  boxes <- do.call(rbind, lapply(ggplot2::ggplot_build(ggplot2::autoplot(qc, "quality"))$data,
                                 function(d) if ("xmin" %in% names(d) && "lower" %in% names(d))
                                   d[c("x", "xmin", "xmax")]))
  expect_true(any(boxes$x == 1474.5 & abs(boxes$xmax - boxes$xmin - 40) < 1e-9))
  path <- tempfile(fileext = ".png")
  grDevices::png(path)
  expect_no_error(plot(qc))
  grDevices::dev.off()
  modules <- tolp_qc_flags(qc)
  expect_false(anyNA(modules$value[modules$module %in% c("Per base sequence content",
                                                         "Per base N content")]))
  page <- tolp_report(qc, tempfile(fileext = ".html"))
  expect_true(file.size(page) > 0)
})

test_that("a summary of a 1-Mbase read runs under a 1 GB memory limit", {
  input <- write_fastq(rbind(long_read("a", 1e6, 6), long_read("b", 2000, 7)))
  printed <- run_under_memory_limit(c(
    "a <- commandArgs(trailingOnly = TRUE)",
    "qc <- tolp::tolp_summary(a[1], threads = 2L, detail = TRUE)",
    "cat(nrow(qc$per_base_quality_R1), max(qc$per_base_quality_R1$position_end), '\\n')"),
    input)
  # FastQC's rows for 1,000,000 bases: 1 to 9, 10-19999, then groups of 20,000.
  expect_identical(trimws(tail(printed, 1)), "60 1000000")
})
