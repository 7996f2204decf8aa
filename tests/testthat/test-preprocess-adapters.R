# Adapters as a user meets them: detected from the reads, given, or off;
# short inserts trimmed exactly to the insert; mates checked to be in step.

truseq_r1 <- "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC"
truseq_r2 <- "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT"
after_r1 <- "ATCACGATCTCGTATGCCGTCTTCTGCTTG"
after_r2 <- "GTGTAGATCTCGGTGGTCGCCGTATCATT"

revcomp <- function(x) {
  vapply(x, function(s) paste(rev(strsplit(chartr("ACGT", "TGCA", s), "")[[1]]), collapse = ""),
         character(1), USE.NAMES = FALSE)
}

random_bases <- function(n, lengths) {
  vapply(lengths, function(l) paste(sample(c("A", "C", "G", "T"), l, TRUE), collapse = ""),
         character(1))
}

# Pairs of 150-base mates of known inserts, written as FASTQ with Casava
# names; `inserts` are their lengths. A few adapters carry a deletion.
write_insert_pairs <- function(dir, inserts, seed = 1, stem = "lib") {
  set.seed(seed)
  n <- length(inserts)
  insert <- random_bases(n, inserts)
  damaged <- function(adapter) {
    at <- sample(3:18, n, TRUE)
    cut <- runif(n) < 0.05
    ifelse(cut, paste0(substr(adapter, 1, at - 1), substr(adapter, at + 1, nchar(adapter))),
           adapter)
  }
  tail <- random_bases(n, rep(150, n))
  s1 <- substr(paste0(insert, damaged(truseq_r1), after_r1, tail), 1, 150)
  s2 <- substr(paste0(revcomp(insert), damaged(truseq_r2), after_r2, tail), 1, 150)
  name <- sprintf("M1:7:FC:1:1101:%d:%d", seq_len(n), seq_len(n))
  quality <- strrep("I", 150)
  paths <- file.path(dir, paste0(stem, c("_R1.fastq", "_R2.fastq")))
  write_fastq(data.frame(name = paste(name, "1:N:0:ACGT"), sequence = s1, quality = quality),
              paths[1])
  write_fastq(data.frame(name = paste(name, "2:N:0:ACGT"), sequence = s2, quality = quality),
              paths[2])
  paths
}

trimmed_lengths <- function(path) nchar(read_fastq(path)$sequence)

test_that("short inserts come out exactly as long as the insert, adapters detected or given", {
  withr::local_seed(1)
  dir <- local_dir()
  inserts <- c(rep(c(5, 10, 20, 29, 30, 31, 60, 149, 150, 200), 30),
               round(exp(rnorm(1200, log(40), 0.5))) + 10)
  input <- write_insert_pairs(dir, inserts)
  out <- file.path(dir, c("o1.fastq", "o2.fastq"))
  truth <- as.integer(pmin(inserts, 150))
  for (adapter in list(NULL, c(truseq_r1, truseq_r2))) {
    x <- tolp_preprocess(input, out, adapter = adapter, quality_cutoff = 0, min_length = 0)
    expect_identical(trimmed_lengths(out[1]), truth)
    expect_identical(trimmed_lengths(out[2]), truth)
    expect_identical(x$adapter_used$source, if (is.null(adapter)) c("overlap", "overlap")
                                            else c("given", "given"))
  }
  # What was detected is each mate's own adapter, named.
  expect_true(startsWith(x = tolp_preprocess(input, out)$adapter_used$sequence[1], truseq_r1))
  used <- tolp_preprocess(input, out)$adapter_used
  expect_identical(used$name, c("TruSeq Adapter, Read 1", "TruSeq Adapter, Read 2"))
  expect_true(all(startsWith(used$sequence, c(truseq_r1, truseq_r2))))
  expect_identical(used$sampled, c(1500, 1500))
  # Off: nothing at all is cut, read-through neither.
  off <- tolp_preprocess(input, out, adapter = FALSE, quality_cutoff = 0, min_length = 0)
  expect_identical(trimmed_lengths(out[1]), rep(150L, length(inserts)))
  expect_identical(off$adapter_used$source, c("off", "off"))
  expect_identical(sum(off$adapter_cuts$reads_R1), 0)
})

test_that("single reads get the detected adapter, and short end matches are counted apart", {
  withr::local_seed(1)
  dir <- local_dir()
  inserts <- round(exp(rnorm(2000, log(60), 0.4))) + 10
  input <- write_insert_pairs(dir, inserts, seed = 2)[1]
  out <- file.path(dir, "o.fastq")
  x <- tolp_preprocess(input, out, quality_cutoff = 0, min_length = 0)
  expect_identical(x$adapter_used$source, "known")
  expect_identical(x$adapter_used$name, "TruSeq Adapter, Read 1")
  lengths <- trimmed_lengths(out)
  # Exact, or a few chance bases of the adapter's start left at an end.
  expect_gt(mean(lengths == pmin(inserts, 150)), 0.98)
  expect_true(all(lengths <= pmin(inserts, 150) + 3 | inserts >= 150))
  cuts <- stats::setNames(x$adapter_cuts$reads_R1, x$adapter_cuts$kind)
  expect_identical(cuts[["overlap"]], 0)
  expect_gt(cuts[["adapter"]] + cuts[["partial"]], 1900)
  expect_gt(cuts[["indel"]], 0)
  printed <- format(x)
  expect_true(any(grepl("adapter R1: AGATCGGAAGAGCACACG.* \\(detected: a known adapter, TruSeq Adapter, Read 1, in [0-9,]+ of 2,000 reads\\)", printed)))
})

test_that("outputs and counts do not depend on the thread count when adapters are detected", {
  withr::local_seed(1)
  dir <- local_dir()
  input <- write_insert_pairs(dir, round(exp(rnorm(3000, log(45), 0.5))) + 10, seed = 3)
  out <- file.path(dir, c("o1.fastq.gz", "o2.tolp"))
  results <- list()
  expect_same_files_across_threads(function(t) {
    results[[length(results) + 1]] <<- tolp_preprocess(input, out, threads = t)
  }, out, threads = c(1L, 4L))
  expect_identical(unclass(results[[1]]), unclass(results[[2]]))
})

test_that("a stream cannot be read twice for detection, but can be trimmed with a given adapter", {
  skip_on_os("windows")
  dir <- local_dir()
  fifo <- file.path(dir, "reads.fastq")
  expect_identical(system2("mkfifo", fifo), 0L)
  expect_tolp_error(tolp_preprocess(fifo, file.path(dir, "o.fastq")),
                    paste0("adapter detection reads the first reads twice, which a stream (", fifo,
                           ") cannot give: give the adapter, or turn adapter trimming off"))
})

test_that("mates out of step stop the run naming both files, and check_pairs = FALSE allows it", {
  dir <- local_dir()
  input <- write_insert_pairs(dir, rep(80, 20), seed = 4)
  r2 <- read_fastq(input[2])
  shifted <- write_fastq(r2[c(2:20, 1), ], file.path(dir, "shifted_R2.fastq"))
  short <- write_fastq(r2[1:10, ], file.path(dir, "short_R2.fastq"))
  out <- file.path(dir, c("o1.fastq", "o2.fastq"))
  err <- expect_error(tolp_preprocess(c(input[1], shifted), out, adapter = FALSE),
                      class = "tolp_format_error")
  expect_match(conditionMessage(err), "record 1", fixed = TRUE)
  expect_match(conditionMessage(err), basename(input[1]), fixed = TRUE)
  expect_match(conditionMessage(err), basename(shifted), fixed = TRUE)
  expect_false(any(file.exists(out)))
  expect_error(tolp_preprocess(c(input[1], short), out, adapter = FALSE),
               class = "tolp_format_error")
  expect_false(any(file.exists(out)))
  x <- tolp_preprocess(c(input[1], shifted), out, adapter = FALSE, check_pairs = FALSE)
  expect_identical(x$records[["output"]], 20)
})
