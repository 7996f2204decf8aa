# The tables of the detail pass that follow FastQC's rules to the bin:
# reads by mean quality, GC content, quality per tile, duplication bounds.

reads_named <- function(name, sequence, quality) {
  data.frame(name = name, sequence = sequence, quality = quality, stringsAsFactors = FALSE)
}

test_that("reads by mean quality are binned rounded down, unlike avg_read_quality", {
  # Means 29.75, 30.25, 30.5 (twice) and 20.
  input <- write_fastq(reads_named(paste0("r", 1:5), rep("ACGT", 5),
                                   c(">???", "???@", "??@@", "#III", "5555")))
  qc <- tolp_summary(input, detail = TRUE)
  expect_identical(qc$per_sequence_quality_R1,
                   data.frame(quality = c(20L, 29L, 30L), count = c(1, 1, 3)))
  # The plain summary's table stays rounded to nearest.
  expect_equal(qc$avg_read_quality_R1,
               data.frame(avg_quality = c(20L, 30L, 31L), count = c(1, 2, 2)))
  detail <- tolp_summary_detail(input, sequences = TRUE)
  expect_identical(detail$per_sequence_quality_R1, qc$per_sequence_quality_R1)
})

test_that("GC content spreads each read over FastQC's percentages with its normal", {
  # 100-base reads: 50 GC bases cover bins 50 and 51 by halves, 30 cover
  # 30 and 31; a 150-base read counts by its first 100.
  sequences <- c(rep(strrep("GC", 25), 3), strrep("CA", 25), strrep("GAAAA", 10))
  sequences <- vapply(sequences, function(s) substr(paste0(s, strrep("AT", 50)), 1, 100), "")
  sequences <- c(unname(sequences), paste0(strrep("C", 60), strrep("A", 90)))
  input <- write_fastq(reads_named(paste0("r", seq_along(sequences)), sequences,
                                   strrep("I", nchar(sequences))))
  gc <- tolp_summary(input, detail = TRUE)$per_sequence_gc_R1
  expect_identical(names(gc), c("gc_percent", "count", "theoretical"))
  expect_identical(gc$gc_percent, 0:100)
  want <- numeric(101)
  want[c(51, 52)] <- 1.5                  # three reads of 50 %
  want[c(11, 12)] <- want[c(11, 12)] + 0.5  # "GAAAA": 10 %
  want[c(26, 27)] <- want[c(26, 27)] + 0.5  # "CA": 25 %
  want[c(61, 62)] <- want[c(61, 62)] + 0.5  # the first 100 of 150 bases: 60 %
  expect_equal(gc$count, want)
  expect_true(all(gc$theoretical >= 0))
  # The normal is centred on the highest bins, 50 and 51.
  expect_equal(gc$theoretical[51], gc$theoretical[52])
  expect_identical(nrow(tolp_summary(write_fastq(make_reads(0)), detail = TRUE)$per_sequence_gc_R1),
                   0L)
})

test_that("quality per tile comes from every tenth read's Illumina name", {
  # Tile 1101 scores 30 and 1102 scores 20 on the counted reads (the
  # 10th, 20th, ...); the others score 2 and must not count.
  n <- 400
  tile <- ifelse(seq_len(n) <= 100, 1101, 1102)
  counted <- seq_len(n) %% 10 == 0
  quality <- ifelse(counted, ifelse(tile == 1101, "???", "555"), "###")
  names <- sprintf("M1:7:FC1:1:%d:%d:1 1:N:0:ACGT", tile, seq_len(n))
  input <- write_fastq(reads_named(names, rep("ACG", n), quality))
  qc <- tolp_summary(input, detail = TRUE, threads = 2)
  tiles <- qc$per_tile_quality_R1
  expect_identical(names(tiles), c("tile", "position", "deviation"))
  expect_identical(tiles$tile, rep(c("1101", "1102"), each = 3))
  expect_identical(tiles$position, rep(1:3, 2))
  expect_equal(tiles$deviation, rep(c(5, -5), each = 3))
  expect_identical(tolp_summary_detail(input, sequences = TRUE, threads = 4)$per_tile_quality_R1,
                   tiles)
  # Names without a tile: no rows, the same columns.
  plain <- write_fastq(reads_named(paste0("read", seq_len(n)), rep("ACG", n), quality))
  none <- tolp_summary(plain, detail = TRUE)$per_tile_quality_R1
  expect_identical(nrow(none), 0L)
  expect_identical(names(none), names(tiles))
})

test_that("duplication levels use FastQC's bounds and the pass is alike at 1 and 4 threads", {
  # One sequence 50 times (">10"), one 51 times (">50"), 99 others once.
  sequences <- c(rep("CATCATCATCAT", 50), rep("GTGTGTGTACAC", 51),
                 vapply(1:99, function(i) paste(rev(strsplit(sprintf("%012d", i), "")[[1]]),
                                                collapse = ""), ""))
  sequences <- chartr("0123456789", "ACGTACGTAC", sequences)
  input <- write_fastq(reads_named(paste0("r", seq_along(sequences)), sequences,
                                   strrep("I", nchar(sequences))))
  one <- tolp_summary(input, detail = TRUE, threads = 1)
  levels <- one$duplication_levels_R1
  distinct <- setNames(levels$distinct_percent, levels$level)
  expect_true(distinct[[">10"]] > 0 && distinct[[">50"]] > 0)
  expect_identical(distinct[[">10"]], distinct[[">50"]])
  expect_identical(tolp_summary(input, detail = TRUE, threads = 4), one)
})
