# Sample sheets: a data frame and the files it may be written as read the
# same, faults stop with tolp_argument_error naming what is wrong, and a
# plate of 96 dual-indexed samples passes at one mismatch per index.

# Code n (0 to 255) as four bases; repeated k times, codes that differ in
# one base differ in k.
index_code <- function(n, k) {
  strrep(paste(c("A", "C", "G", "T")[bitwAnd(bitwShiftR(n, c(0, 2, 4, 6)), 3L) + 1L],
               collapse = ""), k)
}

plate_sheet <- function() {
  n <- 0:95
  data.frame(Sample_ID = sprintf("S%02d", n + 1),
             index = vapply(n, index_code, "", k = 3),
             index2 = vapply(95 - n, index_code, "", k = 2),
             stringsAsFactors = FALSE)
}

test_that("a data frame and a CSV, TSV or Illumina file give the same sheet", {
  samples <- data.frame(sample = c("liver", "brain", "heart"),
                        i7 = c("ACGTACGT", "CCAATTGG", "TTGGCCAA"),
                        i5 = c("TTGACCAA", "GGTTAACC", "AACCGGTT"),
                        stringsAsFactors = FALSE)
  expected <- tolp_sample_sheet(samples)
  expect_identical(expected, samples)

  csv <- tempfile(fileext = ".csv")
  on.exit(unlink(csv), add = TRUE)
  utils::write.csv(samples, csv, row.names = FALSE)
  tsv <- tempfile(fileext = ".tsv")
  on.exit(unlink(tsv), add = TRUE)
  writeLines(c("# plate 1", "SAMPLE\tindex\tindex2\tnote",
               paste(samples$sample, samples$i7, samples$i5, "x", sep = "\t")), tsv)
  illumina <- tempfile(fileext = ".csv")
  on.exit(unlink(illumina), add = TRUE)
  writeLines(c("[Header],,,", "IEMFileVersion,4,,", "[Data],,,",
               "Sample_ID,Sample_Name,index,index2",
               paste(samples$sample, "n", samples$i7, samples$i5, sep = ","),
               "[Settings],,,", "Adapter,AGATCGGAAGAGC,,"), illumina)
  for (path in c(csv, tsv, illumina)) expect_identical(tolp_sample_sheet(path), expected)

  factors <- as.data.frame(lapply(samples, factor))
  expect_identical(tolp_sample_sheet(factors), expected)
})

test_that("a 96-sample dual-index plate passes at one mismatch per index", {
  plate <- plate_sheet()
  sheet <- tolp_sample_sheet(plate, max_mismatches = c(1, 1))
  expect_identical(names(sheet), c("sample", "i7", "i5"))
  expect_identical(sheet$sample, plate$Sample_ID)
  expect_identical(sheet$i7, plate$index)
  flipped <- tolp_sample_sheet(plate, reverse_complement_i5 = TRUE)
  reverse_complement <- function(x) {
    vapply(strsplit(chartr("ACGT", "TGCA", x), ""), function(b) paste(rev(b), collapse = ""), "")
  }
  expect_identical(flipped$i5, reverse_complement(plate$index2))
  expect_identical(flipped$i7, plate$index)
  # At two mismatches the i5 codes two apart (and the i7 codes three
  # apart) no longer keep the samples apart.
  expect_error(tolp_sample_sheet(plate, max_mismatches = 2), class = "tolp_argument_error")
})

test_that("collisions name both samples, their indexes and distances", {
  samples <- data.frame(sample = c("A", "B", "C"),
                        i7 = c("ACGTACGT", "ACGTACGA", "TTTTCCCC"),
                        i5 = c("TTGACCAA", "TTGACCTT", "TTGACCAA"))
  error <- expect_error(tolp_sample_sheet(samples), class = "tolp_argument_error")
  expect_identical(conditionMessage(error), paste(
    "samples: samples A (row 1) and B (row 2) collide with 1 mismatch per index:",
    "i7 ACGTACGT/ACGTACGA (distance 1), i5 TTGACCAA/TTGACCTT (distance 2);",
    "lower max_mismatches or fix the sheet"))
  expect_identical(nrow(tolp_sample_sheet(samples, max_mismatches = c(0, 1))), 3L)
  expect_identical(nrow(tolp_sample_sheet(samples, max_mismatches = c(1, 0))), 3L)
})

test_that("faults in a sheet or the arguments are argument errors naming the value", {
  good <- data.frame(sample = c("A", "B"), i7 = c("ACGT", "TGCA"))
  cases <- list(
    list(data.frame(sample = c("A", "../x"), i7 = c("ACGT", "TGCA")), "row 2: .*\"\\.\\./x\""),
    list(data.frame(sample = c("A", "B"), i7 = c("ACGT", "acgt")), "row 2: i7 of sample \"B\""),
    list(data.frame(sample = c("A", "B"), i7 = c("ACGT", NA)), "row 2: i7 of sample \"B\" is empty"),
    list(data.frame(sample = c("A", "A"), i7 = c("ACGT", "TGCA")), "named a second time"),
    list(data.frame(sample = c("A", "B"), i7 = c("ACGT", "TGC")), "has 3 bases"),
    list(data.frame(name = "A", i7 = "ACGT"), "no sample column"),
    list(data.frame(), "no sample column"),
    list(1, "`samples` must be a data frame or the path"),
    list(c("a.csv", "b.csv"), "`samples` must be a data frame or the path")
  )
  for (case in cases) {
    expect_error(tolp_sample_sheet(case[[1]]), case[[2]], class = "tolp_argument_error")
  }
  expect_error(tolp_sample_sheet(good, max_mismatches = c(1, 1, 1)), "one or two numbers",
               class = "tolp_argument_error")
  expect_error(tolp_sample_sheet(good, max_mismatches = -1), "between 0 and 64",
               class = "tolp_argument_error")
  expect_error(tolp_sample_sheet(good, max_mismatches = 0.5), "whole numbers",
               class = "tolp_argument_error")
  expect_error(tolp_sample_sheet(good, reverse_complement_i5 = NA), "TRUE or FALSE",
               class = "tolp_argument_error")
  bad_file <- tempfile(fileext = ".csv")
  on.exit(unlink(bad_file), add = TRUE)
  writeLines(c("sample,i7", "A,ACGT", "B,TGCA,AA"), bad_file)
  expect_error(tolp_sample_sheet(bad_file), paste0(basename(bad_file), " line 3 has 3 fields"),
               class = "tolp_argument_error")
  expect_error(tolp_sample_sheet(file.path(tempdir(), "absent-sheet.csv")),
               class = "tolp_open_error")
})
