# Reads into R (data frames and Bioconductor objects) and back out, in
# every format, checked against plain-R FASTQ text and ShortRead's reader.

formats <- c(".fastq", ".fastq.gz", ".fastq.zst", ".tolp", ".mem")
classes <- c("data.frame", "ShortReadQ", "QualityScaledDNAStringSet")

# A path of each format; .mem keys are removed when the calling test ends.
local_format_path <- function(ending, dir, stem = "reads", env = parent.frame()) {
  if (ending == ".mem") {
    key <- paste0(basename(tempfile(stem)), ".mem")
    withr::defer(tolp_mem_remove(key), envir = env)
    return(key)
  }
  file.path(dir, paste0(stem, ending))
}

# Reads of any accepted class as a data frame of the three columns.
as_frame <- function(x) {
  columns <- tolp:::reads_columns(x, "x")
  data.frame(name = columns$name, sequence = columns$sequence, quality = columns$quality,
             stringsAsFactors = FALSE)
}

# A plain copy of any format, to read with the plain-R reader.
tolp_convert_to_plain <- function(path, dir) {
  plain <- tempfile(tmpdir = dir, fileext = ".fastq")
  tolp_convert(path, plain)
  plain
}

odd_reads <- function() {
  reads <- make_reads(4)
  reads$name <- c("r0 1:N:0:ACGT", "a\tb", "@+ x", "")
  reads$sequence[2] <- "NNACGTRY"
  reads$sequence[4] <- ""
  reads$quality[4] <- ""
  reads
}

test_that("the sample reads come in as ShortRead's reader sees them", {
  skip_if_not_installed("ShortRead")
  reference <- ShortRead::readFastq(sample_r1())
  expected <- list(name = as.character(ShortRead::id(reference)),
                   sequence = as.character(ShortRead::sread(reference)),
                   quality = as.character(Biostrings::quality(Biostrings::quality(reference))))
  for (as in classes) {
    reads <- tolp_read_fastq(sample_r1(), as = as)
    expect_class <- if (as == "data.frame") expect_s3_class else expect_s4_class
    expect_class(reads, as)
    expect_identical(tolp:::reads_columns(reads, "reads"), expected, info = as)
  }
  qs <- tolp_read_fastq(sample_r1(), as = "QualityScaledDNAStringSet")
  expect_s4_class(Biostrings::quality(qs), "PhredQuality")
  expect_identical(names(qs), expected$name)
  expect_identical(as.character(ShortRead::id(tolp_read_fastq(sample_r1(), 3, "ShortReadQ"))),
                   expected$name[1:3])
})

test_that("every format reads back the same reads, whole or the first n", {
  dir <- local_dir()
  expected <- read_fastq(write_fastq(odd_reads(), file.path(dir, "odd.fastq")))
  for (ending in formats) {
    path <- local_format_path(ending, dir)
    tolp_convert(file.path(dir, "odd.fastq"), path)
    for (threads in c(1L, 3L)) {
      expect_identical(tolp_read_fastq(path, threads = threads), expected, info = ending)
    }
    # n: fewer, exactly all, more than the file holds
    for (n in c(1, 3, 4, 10)) {
      expect_identical(tolp_read_fastq(path, n = n), expected[seq_len(min(n, 4)), ],
                       info = paste(ending, n))
    }
  }
  old <- tolp_options(blocksize = 2)
  on.exit(do.call(tolp_options, old))
  many <- make_reads(9)
  expect_identical(tolp_read_fastq(write_fastq(many), n = 5), many[1:5, ])
  expect_identical(tolp_read_fastq(write_fastq(many)), many)
  expect_identical(tolp_read_fastq(write_fastq(make_reads(0))), make_reads(0))
})

test_that("reads written in every format and every class read back identical", {
  dir <- local_dir()
  for (as in classes) {
    if (as != "data.frame") skip_if_not_installed("ShortRead")
    for (reads in list(odd_reads(), make_reads(0))) {
      object <- if (as == "data.frame") reads else
        tolp:::reads_as(reads$name, reads$sequence, reads$quality, as)
      for (ending in formats) {
        path <- local_format_path(ending, dir, stem = "written")
        expect_identical(tolp_write_fastq(object, path), path)
        info <- paste(as, ending, nrow(reads))
        expect_identical(read_fastq(tolp_convert_to_plain(path, dir)), reads, info = info)
        back <- tolp_read_fastq(path, as = as)
        expect_identical(as_frame(back), reads, info = info)
        expect_identical(class(back), class(object), info = info)
        if (ending != ".mem") unlink(path)
      }
    }
  }
  # The columns tolp_run_r hands out are taken as they are.
  path <- file.path(dir, "short-names.fastq.gz")
  tolp_write_fastq(data.frame(name = "x", seq = "ACG", qual = "II#", stringsAsFactors = FALSE),
                   path)
  expect_identical(tolp_read_fastq(path),
                   data.frame(name = "x", sequence = "ACG", quality = "II#",
                              stringsAsFactors = FALSE))
})

test_that("writing replaces a file and appends to a .mem key", {
  dir <- local_dir()
  path <- file.path(dir, "out.fastq.zst")
  tolp_write_fastq(make_reads(3, "a"), path)
  tolp_write_fastq(make_reads(2, "b"), path)
  expect_identical(tolp_read_fastq(path), make_reads(2, "b"))
  key <- local_format_path(".mem", dir)
  tolp_write_fastq(make_reads(3, "a"), key)
  tolp_write_fastq(make_reads(2, "b"), key)
  expect_identical(tolp_read_fastq(key), rbind(make_reads(3, "a"), make_reads(2, "b")))
  expect_length(list.files(dir, all.files = TRUE, no.. = TRUE), 1)
})

test_that("reads that FASTQ cannot carry are refused before anything is written", {
  dir <- local_dir()
  out <- file.path(dir, "out.fastq")
  writeLines("kept", out)
  change <- function(column, row, value) {
    reads <- make_reads(4)
    reads[[column]][row] <- value
    reads
  }
  cases <- list(
    list(change("name", 3, "r2\nr3"), "`x` column 'name' contains a newline in row 3"),
    list(change("sequence", 1, "ACG\rTTTT"), "`x` column 'sequence' contains a carriage return in row 1"),
    list(change("quality", 4, "IIII\r\nIII"),
         "`x` column 'quality' contains a carriage return in row 4"),
    list(change("name", 2, "a\n\rb"), "`x` column 'name' contains a newline in row 2"),
    list(change("sequence", 2, NA), "`x` column 'sequence' is missing in row 2"),
    list(change("quality", 3, "II"),
         "`x` row 3 has sequence and quality strings with different lengths"),
    list(change("quality", 2, sub("^.", " ", make_reads(4)$quality[2])),
         "`x` row 2 has a quality character outside '!' to '~'"),
    list(change("quality", 4, sub(".$", "\x7f", make_reads(4)$quality[4])),
         "`x` row 4 has a quality character outside '!' to '~'"),
    list(make_reads(2)[, c("name", "quality")], "`x` must have a `sequence` column"),
    list(transform(make_reads(2), name = 1:2), "`x` column `name` must be character"),
    list(list(name = "a", sequence = "A", quality = "I"),
         paste("`x` must be a data frame with columns name, sequence and quality,",
               "a ShortReadQ or a QualityScaledDNAStringSet")))
  for (case in cases) {
    expect_tolp_error(tolp_write_fastq(case[[1]], out), case[[2]])
    expect_identical(readLines(out), "kept")
  }
  expect_length(list.files(dir, all.files = TRUE, no.. = TRUE), 1)
  expect_tolp_error(tolp_write_fastq(make_reads(1), c(out, out)), "`output` must be one path")
  expect_tolp_error(tolp_read_fastq(c(out, out)), "`input` must be one path")
  expect_tolp_error(tolp_read_fastq(out, n = 0), "`n` must be a whole number >= 1")
})

test_that("Bioconductor classes: letters they cannot hold, headers they lack", {
  skip_if_not_installed("ShortRead")
  reads <- make_reads(3)
  reads$sequence[2] <- "ACXGTZAC"
  reads$sequence[3] <- "acgtnrya"
  path <- write_fastq(reads)
  expect_identical(tolp_read_fastq(path), reads)
  for (as in c("ShortReadQ", "QualityScaledDNAStringSet")) {
    expect_tolp_error(tolp_read_fastq(path, as = as),
                      paste0("read 2 holds letters a DNAStringSet cannot store ('X', 'Z'); ",
                             "use `as = \"data.frame\"` to keep them"))
    # Lower case comes in as upper case.
    back <- tolp_read_fastq(path, n = 1, as = as)
    expect_identical(as_frame(tolp_read_fastq(write_fastq(reads[3, ]), as = as))$sequence,
                     "ACGTNRYA")
    expect_s4_class(back, as)
  }
  unnamed <- Biostrings::QualityScaledDNAStringSet(Biostrings::DNAStringSet("ACG"),
                                                   Biostrings::PhredQuality("II#"))
  expect_tolp_error(tolp_write_fastq(unnamed, tempfile(fileext = ".fastq")),
                    "`x` has no names: set names() to the read headers")
})

test_that("a missing Bioconductor package is named with how to install it", {
  missing <- function(package) FALSE
  cases <- list(c("ShortReadQ", "ShortRead"), c("QualityScaledDNAStringSet", "Biostrings"))
  for (case in cases) {
    expect_tolp_error(tolp:::check_class_package(case[1], is_installed = missing),
                      sprintf(paste0("`as = \"%s\"` needs the Bioconductor package %s: ",
                                     "BiocManager::install(\"%s\")"), case[1], case[2], case[2]))
  }
  expect_silent(tolp:::check_class_package("data.frame", is_installed = missing))
})

test_that("a function over Bioconductor blocks writes what the data frame route writes", {
  skip_if_not_installed("ShortRead")
  old <- tolp_options(blocksize = 300)
  on.exit(do.call(tolp_options, old))
  dir <- local_dir()
  input <- c(sample_r1(), sample_r2())
  expected <- file.path(dir, c("df_R1.fastq", "df_R2.fastq"))
  tolp_run_r(input, function(reads, positions) {
    keep <- !grepl("N", reads$read1$seq, fixed = TRUE) & !grepl("N", reads$read2$seq, fixed = TRUE)
    stats::setNames(list(reads$read1[keep, ], reads$read2[keep, ]), expected)
  })
  no_n <- function(x) !grepl("N", as.character(if (inherits(x, "ShortReadQ"))
    ShortRead::sread(x) else x), fixed = TRUE)
  # class handed in, and what the function returns for each mate
  cases <- list(
    list("ShortReadQ", function(x) x),
    list("ShortReadQ", function(x) as_frame(x)),
    list("ShortReadQ", function(x) {
      f <- as_frame(x)
      data.frame(qual = f$quality, seq = f$sequence, name = f$name, stringsAsFactors = FALSE)
    }),
    list("QualityScaledDNAStringSet", function(x) x),
    list("QualityScaledDNAStringSet", function(x) tolp:::reads_as(
      names(x), as.character(x), as.character(Biostrings::quality(x)), "ShortReadQ")))
  for (case in cases) {
    for (threads in c(1L, 4L)) {
      out <- file.path(dir, c("bioc_R1.fastq.gz", "bioc_R2.tolp"))
      tolp_run_r(input, function(reads, positions) {
        expect_s4_class(reads$read1, case[[1]])
        keep <- no_n(reads$read1) & no_n(reads$read2)
        stats::setNames(list(case[[2]](reads$read1[keep]), NULL, case[[2]](reads$read2[keep])),
                        c(out[1], out[2], out[2]))
      }, threads = threads, as = case[[1]])
      for (i in 1:2) {
        expect_identical(tolp_read_fastq(out[i]), read_fastq(expected[i]),
                         info = paste(case[[1]], threads, i))
      }
      unlink(out)
    }
  }
})

test_that("bad results from a function over Bioconductor blocks fail and leave no output", {
  skip_if_not_installed("ShortRead")
  input <- write_fastq(make_reads(3))
  out <- tempfile(fileext = ".fastq")
  cases <- list(
    list(function(r, p) r$read1, "tolp_run_r kernel must return NULL or a named list of data frames"),
    list(function(r, p) stats::setNames(list(ShortRead::sread(r$read1)), out),
         sprintf("tolp_run_r kernel output '%s' must be a data frame", out)),
    list(function(r, p) {
      x <- Biostrings::QualityScaledDNAStringSet(ShortRead::sread(r$read1),
                                                 Biostrings::PhredQuality(Biostrings::quality(Biostrings::quality(r$read1))))
      stats::setNames(list(x), out)
    }, sprintf("tolp_run_r output '%s' has no names: set names() to the read headers", out)))
  for (case in cases) {
    expect_tolp_error(tolp_run_r(input, case[[1]], as = "ShortReadQ"), case[[2]])
    expect_false(file.exists(out))
  }
  expect_error(tolp_run_r(input, function(r, p) NULL, as = "DNAStringSet"), "should be one of")
})
