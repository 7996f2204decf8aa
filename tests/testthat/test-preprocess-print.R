# The summaries of a preprocessing result, on hand-made results.

test_that("a paired result prints counts, shares, steps in run order and adapter tails", {
  x <- paired_preprocess_result()
  expected <- c(
    "tolp preprocess: 10,000 read pairs in, 9,512 out (95.1%)",
    "  removed: 421 too short (4.2%), 67 too many N (0.7%)",
    "      reads in   bases in  reads out  bases out",
    "  R1    10,000  1,500,000      9,512  1,321,000",
    "  R2    10,000  1,500,000      9,512  1,300,000",
    "  unpaired: R1 12 reads (1,800 bases), R2 30 reads (4,000 bases)",
    "  adapter R1: AGATCGGAAGAGC (given)",
    "  adapter R2: AGATCGGAAGAGC (given)",
    "  trimmed: 240,640 bases (8.0% of the input)",
    "                  R1 reads  R1 bases  R2 reads  R2 bases",
    "    read-through     1,200    36,000     1,150    34,000",
    "    quality 3'       5,000    80,000     5,500    90,000",
    "    adapter             10       300        12       340",
    "  adapter cut at:",
    "                             R1 reads  R2 reads",
    "    mates' overlap              1,200     1,150",
    "    mates agree                     4         5",
    "    whole adapter                   3         4",
    "    partial at the end              2         2",
    "    1-3 bases at the end            1         1",
    "    of these, with an indel         1         0",
    "  adapter tails:",
    "    R1  AGATCGGAAGAGCACACGTC    812",
    "    R1  AGATCGGAAGAG             40",
    "    R2  AGATCGGAAGAGCGTCGTGT    790")
  expect_identical(format(x), expected)
  expect_identical(capture.output(printed <- withVisible(print(x))), expected)
  expect_false(printed$visible)
  expect_identical(printed$value, x)
})

test_that("large counts keep their separators, and steps that were asked for show as 0", {
  # poly-G trimming was on and cut nothing; adapter trimming was off.
  expect_identical(format(single_preprocess_result()), c(
    "tolp preprocess: 123,456,789 reads in, 120,000,000 out (97.2%)",
    "  removed: 3,456,789 too short (2.8%), 0 too many N (0.0%)",
    "         reads in        bases in    reads out       bases out",
    "  R1  123,456,789  18,518,518,350  120,000,000  17,000,000,000",
    "  adapter R1: (none found)",
    "  trimmed: 1,200,002,500 bases (6.5% of the input)",
    "                  R1 reads       R1 bases",
    "    poly-G               0              0",
    "    quality 5'       2,000          2,500",
    "    quality 3'  30,000,000  1,200,000,000",
    "  adapter tails: none"))
})

test_that("an empty result prints zeros without shares", {
  lines <- format(empty_preprocess_result())
  expect_identical(lines, c(
    "tolp preprocess: 0 read pairs in, 0 out",
    "  removed: 0 too short, 0 too many N",
    "      reads in  bases in  reads out  bases out",
    "  R1         0         0          0          0",
    "  R2         0         0          0          0",
    "  trimmed: 0 bases",
    "                  R1 reads  R1 bases  R2 reads  R2 bases",
    "    read-through         0         0         0         0",
    "    quality 3'           0         0         0         0",
    "  adapter tails: none"))
})

test_that("summary gives one row of key figures that rbinds across samples", {
  rows <- rbind(summary(paired_preprocess_result()), summary(single_preprocess_result()),
                summary(empty_preprocess_result()))
  expect_identical(names(rows), c("paired", "records_in", "records_out", "percent_kept",
                                  "too_short", "too_many_n", "too_long", "low_complexity",
                                  "bases_in", "bases_out",
                                  "bases_trimmed", "percent_bases_trimmed",
                                  "percent_read_through", "adapter", "percent_adapter_overlap",
                                  "percent_adapter_match", "percent_short_end", "percent_indel"))
  expect_identical(rows$paired, c(TRUE, FALSE, TRUE))
  expect_identical(rows$records_in, c(10000, 123456789, 0))
  expect_equal(rows$percent_kept, c(95.12, 100 * 120000000 / 123456789, NA))
  expect_identical(rows$bases_in, c(3000000, 18518518350, 0))
  expect_identical(rows$bases_out, c(2621000, 17000000000, 0))
  # Every trimming step of every mate, read-through included.
  expect_identical(rows$bases_trimmed, c(240640, 1200002500, 0))
  expect_equal(rows$percent_bases_trimmed, c(100 * 240640 / 3000000, 100 * 1200002500 / 18518518350, NA))
  # Of the pairs: the larger of the two mates' read-through counts.
  expect_equal(rows$percent_read_through, c(12, NA, NA))
})

test_that("the long table holds every figure once, under its section and mate", {
  x <- paired_preprocess_result()
  long <- as.data.frame(x)
  expect_identical(names(long), c("section", "mate", "name", "value"))
  expect_identical(nrow(long), 6L + 2L * 7L + 2L * 2L * 8L + 2L * 6L + 3L)
  expect_identical(unique(long$section),
                   c("records", "mates", "trimmed_reads", "trimmed_bases", "adapter_cuts",
                     "adapters"))
  figure <- function(section, name, mate = NA_character_) {
    long$value[long$section == section & long$name %in% name & long$mate %in% mate]
  }
  expect_identical(figure("records", "input"),
                   sum(figure("records", c("output", "too_short", "too_long", "too_many_n",
                                           "low_complexity"))))
  expect_true(all(is.na(long$mate[long$section == "records"])))
  for (mate in c("R1", "R2")) {
    expect_identical(figure("mates", names(x$mates)[-1], mate),
                     unlist(x$mates[x$mates$mate == mate, -1], use.names = FALSE), info = mate)
    expect_identical(figure("trimmed_bases", x$trimming$step, mate),
                     x$trimming[[paste0("bases_", mate)]], info = mate)
    expect_identical(figure("trimmed_reads", x$trimming$step, mate),
                     x$trimming[[paste0("reads_", mate)]], info = mate)
  }
  expect_identical(sum(long$value[long$section == "trimmed_bases"]),
                   summary(x)$bases_trimmed)
  cuts <- long[long$section == "adapter_cuts" & long$mate == "R2", ]
  expect_identical(cuts$name, x$adapter_cuts$kind)
  expect_identical(cuts$value, x$adapter_cuts$reads_R2)
  adapters <- long[long$section == "adapters", ]
  expect_identical(adapters$mate, x$adapters$mate)
  expect_identical(adapters$name, x$adapters$sequence)
  expect_identical(adapters$value, x$adapters$reads)
})

test_that("long tables of single reads and of several samples stack", {
  single <- as.data.frame(single_preprocess_result())
  expect_identical(nrow(single), 6L + 7L + 2L * 8L + 6L)
  expect_identical(unique(single$mate), c(NA, "R1"))
  samples <- rbind(cbind(sample = "A", as.data.frame(paired_preprocess_result())),
                   cbind(sample = "B", single))
  expect_identical(names(samples), c("sample", "section", "mate", "name", "value"))
  expect_identical(as.vector(table(samples$sample)), c(67L, 35L))
})
