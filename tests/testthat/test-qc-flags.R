# FastQC's modules graded by its limits: reads built to sit exactly on a
# limit or just past it, the same files judged by fastqc itself, custom
# limits (data frames and FastQC limits files) and modules without data.

qc_read_length <- 40L

score_text <- function(score, length = qc_read_length) {
  strrep(vapply(score, function(s) rawToChar(as.raw(33 + s)), ""), length)
}

random_sequences <- function(n, length = qc_read_length) {
  vapply(seq_len(n), function(i) paste(sample(c("A", "C", "G", "T"), length, TRUE), collapse = ""),
         "")
}

fastq_of <- function(sequence, quality = score_text(30, nchar(sequence)), name = NULL) {
  if (is.null(name)) name <- paste0("r", seq_along(sequence))
  data.frame(name = name, sequence = sequence, quality = quality, stringsAsFactors = FALSE)
}

# 1000 reads whose every position holds the bases of `slots` (20 letters)
# in the same shares: read i has slots[(i + j) %% 20] at position j.
slot_reads <- function(slots, n = 1000L) {
  letters <- strsplit(slots, "")[[1]]
  fastq_of(vapply(seq_len(n), function(i) {
    paste(letters[(i + seq_len(qc_read_length)) %% 20 + 1], collapse = "")
  }, ""))
}

# 1000 reads with N at `n_slots` of every 20 positions of a read, in turn.
n_reads <- function(n_slots, n = 1000L) {
  fastq_of(vapply(seq_len(n), function(i) {
    bases <- sample(c("A", "C", "G", "T"), qc_read_length, TRUE)
    bases[(i + seq_len(qc_read_length)) %% 20 < n_slots] <- "N"
    paste(bases, collapse = "")
  }, ""))
}

# 30 % of the reads at `score`, the others at 40: the lower quartile of
# every position is `score`, the median 40.
lower_quartile_reads <- function(score, n = 1000L) {
  fastq_of(random_sequences(n), ifelse(seq_len(n) %% 10 < 3, score_text(score), score_text(40)))
}

# 1000 reads of `distinct` sequences: pairs and single ones, or for 499,
# 498 pairs and one sequence four times.
duplicated_reads <- function(distinct, n = 1000L) {
  unique <- random_sequences(distinct)
  copies <- if (distinct >= n / 2) c(rep(1L, 2 * distinct - n), rep(2L, n - distinct))
            else c(rep(2L, distinct - 1L), n - 2L * (distinct - 1L))
  fastq_of(sample(rep(unique, copies)))
}

# One sequence `copies` times among 2000 reads.
overrepresented_reads <- function(copies, n = 2000L) {
  fastq_of(sample(c(rep(random_sequences(1), copies), random_sequences(n - copies))))
}

# `with` of 1000 reads start with the Illumina universal adapter's k-mer.
adapter_reads <- function(with, n = 1000L) {
  start <- "AGATCGGAAGAG"
  fastq_of(sample(c(paste0(start, random_sequences(with, qc_read_length - nchar(start))),
                    random_sequences(n - with))))
}

# Reads of four Illumina tiles, ten reads of a tile in turn, each tile at
# one score; the last base of every read scores 2.
tile_reads <- function(scores, n = 2000L) {
  tile <- rep(rep(1101:1104, each = 10), length.out = n)
  fastq_of(random_sequences(n),
           paste0(score_text(scores[tile - 1100L], qc_read_length - 1L), score_text(2, 1)),
           name = sprintf("M1:1:FC:1:%d:%d:%d 1:N:0:1", tile, 1000L + seq_len(n), seq_len(n)))
}

# Half the reads all G and C, half all A and T: far from any normal curve.
bimodal_gc_reads <- function(n = 1000L) {
  gc <- vapply(seq_len(n), function(i) paste(sample(c("G", "C"), qc_read_length, TRUE),
                                             collapse = ""), "")
  at <- chartr("GC", "AT", gc)
  fastq_of(sample(c(gc[seq_len(n / 2)], at[seq_len(n / 2)])))
}

quality <- "Per base sequence quality"

# 1000 reads of 150 bases: FastQC judges positions 10 to 14 as one group.
# Positions 10 to 12 score 10 (the group's median: 22), or a quarter of
# the reads have N at position 10 (the group's share: 5 %), or 9 % of the
# reads have the adapter k-mer at the last start, 139 (the mean of 138
# and 139: 4.5 %).
grouped_reads <- function(kind, n = 1000L) {
  length <- 150L
  sequence <- random_sequences(n, length)
  quality <- rep(score_text(30, length), n)
  if (kind == "quality") quality[] <- paste0(score_text(40, 9), score_text(10, 3),
                                             score_text(40, length - 12L))
  if (kind == "n") substr(sequence[seq_len(n) %% 4 == 0], 10, 10) <- "N"
  if (kind == "adapter") substr(sequence[seq_len(n) <= 90], 139, 150) <- "AGATCGGAAGAG"
  fastq_of(sequence, quality)
}

# name, reads, module, status fastqc 0.11.9 gives them. A limit compares
# strictly except the per-sequence quality mode, which warns at 27 itself.
limit_cases <- function() {
  set.seed(22)
  list(
    list("median 25", fastq_of(random_sequences(1000), score_text(25)), quality, "pass"),
    list("median 24", fastq_of(random_sequences(1000), score_text(24)), quality, "warn"),
    list("median 20", fastq_of(random_sequences(1000), score_text(20)), quality, "warn"),
    list("median 19", fastq_of(random_sequences(1000), score_text(19)), quality, "fail"),
    list("lower quartile 10", lower_quartile_reads(10), quality, "pass"),
    list("lower quartile 9", lower_quartile_reads(9), quality, "warn"),
    list("lower quartile 5", lower_quartile_reads(5), quality, "warn"),
    list("lower quartile 4", lower_quartile_reads(4), quality, "fail"),
    list("A-T 10", slot_reads("AAAAAATTTTGGGGGCCCCC"), "Per base sequence content", "pass"),
    list("A-T 20", slot_reads("AAAAAAATTTGGGGGCCCCC"), "Per base sequence content", "warn"),
    list("A-T 25", slot_reads("AAAAAAAATTTGGGGGCCCC"), "Per base sequence content", "fail"),
    list("N 5", n_reads(1), "Per base N content", "pass"),
    list("N 20", n_reads(4), "Per base N content", "warn"),
    list("N 25", n_reads(5), "Per base N content", "fail"),
    list("one length", fastq_of(random_sequences(1000)), "Sequence Length Distribution", "pass"),
    list("two lengths", fastq_of(c(random_sequences(500), random_sequences(500, 41))),
         "Sequence Length Distribution", "warn"),
    list("remaining 70", duplicated_reads(700), "Sequence Duplication Levels", "pass"),
    list("remaining 69.9", duplicated_reads(699), "Sequence Duplication Levels", "warn"),
    list("remaining 50", duplicated_reads(500), "Sequence Duplication Levels", "warn"),
    list("remaining 49.9", duplicated_reads(499), "Sequence Duplication Levels", "fail"),
    list("one sequence 0.1 %", overrepresented_reads(2), "Overrepresented sequences", "pass"),
    list("one sequence 0.15 %", overrepresented_reads(3), "Overrepresented sequences", "warn"),
    list("one sequence 1 %", overrepresented_reads(20), "Overrepresented sequences", "warn"),
    list("one sequence 1.05 %", overrepresented_reads(21), "Overrepresented sequences", "fail"),
    list("adapter 5 %", adapter_reads(50), "Adapter Content", "pass"),
    list("adapter 5.1 %", adapter_reads(51), "Adapter Content", "warn"),
    list("adapter 10 %", adapter_reads(100), "Adapter Content", "warn"),
    list("adapter 10.1 %", adapter_reads(101), "Adapter Content", "fail"),
    list("150 bases, 3 poor positions", grouped_reads("quality"), quality, "warn"),
    list("150 bases, N at one position", grouped_reads("n"), "Per base N content", "pass"),
    list("150 bases, adapter at the end", grouped_reads("adapter"), "Adapter Content", "pass"),
    # The modules of the tables of whole reads and of tiles.
    list("mode 28", fastq_of(random_sequences(1000), score_text(28)),
         "Per sequence quality scores", "pass"),
    list("mode 27", fastq_of(random_sequences(1000), score_text(27)),
         "Per sequence quality scores", "warn"),
    list("mode 21", fastq_of(random_sequences(1000), score_text(21)),
         "Per sequence quality scores", "warn"),
    list("mode 20", fastq_of(random_sequences(1000), score_text(20)),
         "Per sequence quality scores", "fail"),
    list("GC in two peaks", bimodal_gc_reads(), "Per sequence GC content", "fail"),
    list("tiles 5 apart", tile_reads(c(30, 30, 40, 40)), "Per tile sequence quality", "pass"),
    list("tiles 6 apart", tile_reads(c(29, 29, 41, 41)), "Per tile sequence quality", "warn"),
    list("tiles 10 apart", tile_reads(c(25, 25, 45, 45)), "Per tile sequence quality", "warn"),
    list("tiles 11 apart", tile_reads(c(24, 24, 46, 46)), "Per tile sequence quality", "fail"))
}

# The table each module needs beyond the plain summary's.
module_tables <- c("Per base sequence quality" = "per_base_quality_quantiles",
                   "Per sequence quality scores" = "per_sequence_quality",
                   "Per sequence GC content" = "per_sequence_gc",
                   "Per tile sequence quality" = "per_tile_quality",
                   "Sequence Duplication Levels" = "duplication_totals",
                   "Overrepresented sequences" = "overrepresented_sequences",
                   "Adapter Content" = "adapter_content")

status_of <- function(flags, module) flags$status[flags$end == "R1" & flags$module == module]

test_that("modules are graded as fastqc grades them at exactly their limits", {
  missing <- character()
  for (case in limit_cases()) {
    qc <- tolp_summary(write_fastq(case[[2]]), detail = TRUE)
    table <- module_tables[case[[3]]]
    if (!is.na(table) && is.null(qc[[paste0(table, "_R1")]])) {
      missing <- union(missing, table)
      next
    }
    expect_identical(status_of(tolp_qc_flags(qc), case[[3]]), case[[4]], info = case[[1]])
  }
  if (length(missing) > 0L) skip(paste("the summary has no", paste(missing, collapse = ", ")))
})

# fastqc's statuses of each of `paths` (module -> status), its reports in `out`.
fastqc_statuses <- function(paths, out, limits = NULL) {
  args <- c("--extract", "-q", "-t", "4", "-o", out, if (!is.null(limits)) c("-l", limits), paths)
  system2("fastqc", args, stdout = FALSE, stderr = FALSE, timeout = 300)
  lapply(stats::setNames(paths, paths), function(path) {
    summary <- file.path(out, sub("\\.fastq(\\.gz)?$", "_fastqc", basename(path)),
                         "summary.txt")
    lines <- strsplit(readLines(summary), "\t")
    stats::setNames(tolower(vapply(lines, `[`, "", 1)), vapply(lines, `[`, "", 2))
  })
}

test_that("fastqc gives the same statuses to the same reads", {
  skip_if(!nzchar(Sys.which("fastqc")), "fastqc is not installed")
  dir <- local_dir()
  cases <- limit_cases()
  paths <- vapply(seq_along(cases), function(i) {
    write_fastq(cases[[i]][[2]], file.path(dir, sprintf("case%02d.fastq", i)))
  }, "")
  statuses <- fastqc_statuses(paths, dir)
  for (i in seq_along(cases)) {
    expect_identical(unname(statuses[[i]][cases[[i]][[3]]]), cases[[i]][[4]],
                     info = cases[[i]][[1]])
  }

  # Real reads: the sample pair, every module of both ends.
  sample <- file.path(dir, c("sample_R1.fastq.gz", "sample_R2.fastq.gz"))
  file.copy(c(sample_r1(), sample_r2()), sample)
  theirs <- fastqc_statuses(sample, dir)
  ours <- tolp_qc_flags(tolp_summary(sample, detail = TRUE))
  for (end in 1:2) {
    flags <- ours[ours$end == c("R1", "R2")[end], ]
    expect_identical(unname(theirs[[end]][flags$module]), flags$status, info = sample[end])
  }

  # A lab's limits file, written in full from tolp's table (fastqc wants
  # every line): both take it the same way.
  table <- tolp_qc_limits()
  table$warn[table$name == "overrepresented"] <- 0.2
  table$ignore[table$name == "adapter"] <- TRUE
  ignore_name <- sub("^quality_base_.*", "quality_base", table$name)
  limits <- file.path(dir, "limits.txt")
  writeLines(c("# stricter", paste(table$name, "warn", table$warn, sep = "\t"),
               paste(table$name, "error", table$fail, sep = "\t"),
               unique(paste(ignore_name, "ignore", as.integer(table$ignore), sep = "\t")),
               "kmer\twarn\t2", "kmer\terror\t5", "kmer\tignore\t1"), limits)
  set.seed(3)
  path <- write_fastq(overrepresented_reads(3), file.path(dir, "custom.fastq"))
  out <- file.path(dir, "custom")
  dir.create(out)
  theirs <- fastqc_statuses(path, out, limits)[[1]]
  ours <- tolp_qc_flags(tolp_summary(path, detail = TRUE), tolp_qc_limits(limits))
  expect_identical(unname(theirs["Overrepresented sequences"]), "pass")
  expect_identical(status_of(ours, "Overrepresented sequences"), "pass")
  expect_false("Adapter Content" %in% names(theirs))
  expect_false("Adapter Content" %in% ours$module)
})

# A summary of `reads` with the tables of whole reads and tiles set by hand.
with_tables <- function(reads, ...) {
  qc <- tolp_summary(write_fastq(reads), detail = TRUE)
  tables <- list(...)
  qc[names(tables)] <- tables
  qc
}

test_that("the per-sequence and tile modules read their tables", {
  set.seed(5)
  reads <- fastq_of(random_sequences(100))
  gc <- stats::dnorm(0:100, 50, 10)
  gc <- gc / sum(gc) * 100
  cases <- list(
    list(list(per_sequence_quality_R1 = data.frame(quality = c(20L, 27L, 35L),
                                                   count = c(10, 60, 30))),
         "Per sequence quality scores", 27, "warn"),
    list(list(per_sequence_quality_R1 = data.frame(quality = integer(), count = numeric())),
         "Per sequence quality scores", NA_real_, "no data"),
    list(list(per_sequence_gc_R1 = data.frame(gc_percent = 0:100, count = gc, theoretical = gc)),
         "Per sequence GC content", 0, "pass"),
    # A fifth of the reads moved from 50 % GC to 60 %: 40 % of them off the curve.
    list(list(per_sequence_gc_R1 = data.frame(gc_percent = 0:100,
                                              count = gc + c(rep(0, 50), -20, rep(0, 9), 20,
                                                             rep(0, 40)),
                                              theoretical = gc)),
         "Per sequence GC content", 40, "fail"),
    list(list(per_tile_quality_R1 = data.frame(tile = c("1101", "1102"), position = 1L,
                                               deviation = c(-6, 3))),
         "Per tile sequence quality", 6, "warn"),
    list(list(per_tile_quality_R1 = data.frame(tile = character(), position = integer(),
                                               deviation = numeric())),
         "Per tile sequence quality", NA_real_, "no data"))
  for (case in cases) {
    flags <- tolp_qc_flags(do.call(with_tables, c(list(reads), case[[1]])))
    row <- flags[flags$module == case[[2]], ]
    expect_equal(row$value, case[[3]], tolerance = 1e-9, info = names(case[[1]]))
    expect_identical(row$status, case[[4]], info = names(case[[1]]))
  }
})

test_that("modules without their tables or reads have no data", {
  set.seed(6)
  reads <- fastq_of(random_sequences(200))
  plain <- tolp_qc_flags(tolp_summary(write_fastq(reads)))
  needs_detail <- plain$module %in% names(module_tables)
  expect_identical(unique(plain$status[needs_detail]), "no data")
  expect_true(all(is.na(plain$value[needs_detail])))
  expect_false(anyNA(plain$value[!needs_detail]))
  expect_identical(plain$module[!needs_detail], c("Per base sequence content",
                                                  "Per base N content",
                                                  "Sequence Length Distribution"))
  # Every module, one row each per end; none has data without reads.
  for (qc in list(tolp_summary(write_fastq(make_reads(0)), detail = TRUE),
                  tolp_summary(write_fastq(make_reads(0))))) {
    empty <- tolp_qc_flags(qc)
    expect_identical(names(empty), c("end", "module", "value", "status"))
    expect_identical(nrow(empty), 10L)
    expect_identical(unique(empty$status), "no data")
  }
  # Reads without tiles in their names: no data for tiles, the rest graded.
  qc <- tolp_summary(write_fastq(reads), detail = TRUE)
  if (!is.null(qc$per_tile_quality_R1)) {
    expect_identical(status_of(tolp_qc_flags(qc), "Per tile sequence quality"), "no data")
  }
  expect_identical(status_of(tolp_qc_flags(qc), "Sequence Duplication Levels"), "pass")
})

test_that("pairs are graded end by end", {
  set.seed(7)
  r1 <- write_fastq(fastq_of(random_sequences(200), score_text(35)))
  r2 <- write_fastq(fastq_of(random_sequences(200), score_text(22)))
  flags <- tolp_qc_flags(tolp_summary(c(r1, r2), detail = TRUE))
  expect_identical(unique(flags$end), c("R1", "R2"))
  expect_identical(flags$status[flags$module == quality], c("pass", "warn"))
  expect_identical(flags$value[flags$module == quality], c(35, 22))
})

test_that("a limits table of one's own grades by its values", {
  limits <- tolp_qc_limits()
  expect_identical(names(limits), c("module", "name", "measure", "comparison", "warn", "fail",
                                    "ignore"))
  expect_identical(limits$warn[limits$name == "quality_base_median"], 25)
  expect_identical(limits$comparison[limits$name == "quality_sequence"], "<=")
  set.seed(8)
  qc <- tolp_summary(write_fastq(n_reads(1)), detail = TRUE)
  strict <- limits
  strict$warn[strict$name == "n_content"] <- 4
  strict$ignore[strict$module == quality] <- TRUE
  flags <- tolp_qc_flags(qc, strict)
  expect_identical(status_of(flags, "Per base N content"), "warn")
  expect_identical(status_of(tolp_qc_flags(qc), "Per base N content"), "pass")
  expect_false(quality %in% flags$module)
  expect_identical(nrow(flags), 9L)

  refused <- list(
    list(limits[-2], "must be a data frame as tolp_qc_limits\\(\\) returns"),
    list(transform(limits, warn = as.character(warn)), "numeric `warn`"),
    list(limits[limits$name != "tile", ], "the limit `tile` is missing"),
    list(rbind(limits, limits[3, ]), "the limit `tile` is given twice"),
    list(transform(limits, name = sub("^adapter$", "adapters", name)),
         "unknown limit `adapters`"),
    list(transform(limits, fail = ifelse(name == "duplication", NA, fail)),
         "the limits of `duplication` must be finite numbers"),
    list(transform(limits, ignore = name == "quality_base_lower"), "ignore both or neither"))
  for (case in refused) {
    expect_error(tolp_qc_flags(qc, case[[1]]), case[[2]], class = "tolp_argument_error")
  }
  expect_error(tolp_qc_flags(list()), "tolp_summary", class = "tolp_argument_error")
})

test_that("FastQC limits files are read over the defaults", {
  dir <- local_dir()
  file <- file.path(dir, "limits.txt")
  writeLines(c("# a lab's limits", "", "duplication\twarn\t80", "duplication  error 60",
               "kmer\tignore\t1", "quality_base\tignore\t1"), file)
  limits <- tolp_qc_limits(file)
  defaults <- tolp_qc_limits()
  changed <- limits$name %in% c("duplication", "quality_base_median", "quality_base_lower")
  expect_identical(limits[!changed, ], defaults[!changed, ])
  expect_identical(limits$warn[limits$name == "duplication"], 80)
  expect_identical(limits$fail[limits$name == "duplication"], 60)
  expect_identical(limits$ignore[limits$module == quality], c(TRUE, TRUE))

  bad <- file.path(dir, "bad.txt")
  writeLines(c("tile warn 5", "tile warning 6"), bad)
  err <- expect_error(tolp_qc_limits(bad), class = "tolp_format_error")
  expect_identical(conditionMessage(err),
                   paste0(bad, ":2: `warning` is not warn, error or ignore"))
  expect_identical(err$path, bad)
  expect_error(tolp_qc_limits(file.path(dir, "none.txt")), class = "tolp_open_error")
  expect_error(tolp_qc_limits(c(file, file)), "one path", class = "tolp_argument_error")
})
