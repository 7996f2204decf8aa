# Every input format by every operation, in one grid. One small set of
# reads is written in each form the package reads; each operation must give
# on every form what it gives on the plain FASTQ (FASTA: names and sequences
# only), and the operations that read qualities must refuse FASTA by name,
# leaving no output behind.

samtools <- Sys.which("samtools")

# 40 reads of 30 to 50 bases with varied qualities: every fourth starts
# with the barcode AACCGGTT, every fifth carries a comment in tag form (the
# form samtools import keeps), and some end in an adapter.
format_table_reads <- function() {
  withr::local_seed(23)
  n <- 40
  random_bases <- function(length) paste(sample(c("A", "C", "G", "T"), length, TRUE), collapse = "")
  sequences <- vapply(sample(30:50, n, TRUE), random_bases, "")
  barcoded <- seq(1, n, by = 4)
  sequences[barcoded] <- paste0("AACCGGTT", substring(sequences[barcoded], 9))
  adapted <- seq(3, n, by = 6)
  sequences[adapted] <- paste0(substring(sequences[adapted], 1, 20), "AGATCGGAAGAGC")
  qualities <- vapply(seq_len(n), function(i) {
    top <- if (i %% 3 == 0) 20L else 41L
    rawToChar(as.raw(33L + sample(2:top, nchar(sequences[i]), TRUE)))
  }, "")
  names <- sprintf("read%02d", seq_len(n))
  commented <- seq(5, n, by = 5)
  names[commented] <- paste0(names[commented], "\tBC:Z:", substring(sequences[commented], 1, 6))
  data.frame(name = names, sequence = sequences, quality = qualities, stringsAsFactors = FALSE)
}

# 20 pairs whose mates overlap by 20 bases, so merging has work to do,
# but for the last four, whose second mates are unrelated.
format_table_pairs <- function() {
  withr::local_seed(5)
  complement <- c(A = "T", C = "G", G = "C", T = "A")
  reverse_complement <- function(s) paste(rev(complement[strsplit(s, "")[[1]]]), collapse = "")
  fragments <- vapply(1:20, function(i) {
    paste(sample(c("A", "C", "G", "T"), 60, TRUE), collapse = "")
  }, "")
  quality <- function(n) rawToChar(as.raw(33L + sample(25:40, n, TRUE)))
  mate <- function(sequences) {
    data.frame(name = sprintf("pair%02d", 1:20), sequence = sequences,
               quality = vapply(nchar(sequences), quality, ""), stringsAsFactors = FALSE)
  }
  r2 <- vapply(substring(fragments, 21, 60), reverse_complement, "", USE.NAMES = FALSE)
  r2[17:20] <- substring(rev(fragments)[17:20], 1, 40)
  list(r1 = mate(substring(fragments, 1, 40)), r2 = mate(r2))
}

write_fasta_text <- function(reads, path, width = NULL) {
  wrap <- function(s) {
    if (is.null(width) || nchar(s) <= width) return(s)
    starts <- seq(1, nchar(s), by = width)
    substring(s, starts, pmin(starts + width - 1, nchar(s)))
  }
  lines <- unlist(lapply(seq_len(nrow(reads)), function(i) {
    c(paste0(">", reads$name[i]), wrap(reads$sequence[i]))
  }))
  con <- if (grepl("\\.gz$", path)) gzfile(path, "wb") else file(path, "wb")
  on.exit(close(con))
  writeLines(lines, con)
  path
}

zstd_file <- function(from, to) {
  status <- system2("zstd", c("-q", "-f", "-o", shQuote(to), shQuote(from)))
  if (status != 0) stop("zstd failed on ", from)
  to
}

run_samtools_quietly <- function(...) {
  status <- system2(samtools, shQuote(c(...)), stdout = FALSE, stderr = FALSE)
  if (status != 0) stop("samtools ", paste(c(...), collapse = " "), " failed")
}

# The reads in every form, named by form. Rows made by samtools are left
# out where it is not installed.
format_table_inputs <- function(dir, reads) {
  at <- function(name) file.path(dir, name)
  fastq <- write_fastq(reads, at("reads.fastq"))
  inputs <- c(fastq = fastq)
  gz <- gzfile(at("reads.fastq.gz"), "wb")
  writeLines(readLines(fastq), gz)
  close(gz)
  inputs["fastq.gz"] <- at("reads.fastq.gz")
  inputs["fastq.zst"] <- zstd_file(fastq, at("reads.fastq.zst"))
  inputs["fa"] <- write_fasta_text(reads, at("reads.fa"))
  inputs["fasta.gz wrapped"] <- write_fasta_text(reads, at("reads.fasta.gz"), width = 13)
  inputs["fna.zst"] <- zstd_file(inputs[["fa"]], at("reads.fna.zst"))
  tolp_convert(fastq, at("tolp.bam"))
  inputs["bam by tolp"] <- at("tolp.bam")
  tolp_convert(fastq, at("reads.tolp"))
  inputs["tolp"] <- at("reads.tolp")
  if (samtools != "") {
    run_samtools_quietly("import", "-T", "*", "-0", fastq, "-o", at("samtools.bam"))
    inputs["bam by samtools"] <- at("samtools.bam")
    run_samtools_quietly("import", "-T", "*", "-0", fastq, "-O", "cram", "-o", at("samtools.cram"))
    inputs["cram by samtools"] <- at("samtools.cram")
    run_samtools_quietly("view", "-h", "-o", at("samtools.sam"), at("samtools.bam"))
    inputs["sam"] <- at("samtools.sam")
  }
  inputs
}

is_fasta_path <- function(path) grepl("\\.(fa|fasta|fna)(\\.gz|\\.zst)?$", path)

# What a FASTA input must give back: the reads without qualities.
as_fasta_reads <- function(reads) {
  reads$quality <- rep("", nrow(reads))
  reads
}

# Results name the files they read and wrote; those differ by input form.
without_paths <- function(x, dir) {
  if (is.character(x)) {
    x[startsWith(x, dir)] <- "<path>"
    return(x)
  }
  if (is.list(x)) {
    for (i in seq_along(x)) if (!is.null(x[[i]])) x[[i]] <- without_paths(x[[i]], dir)
  }
  x
}

# The files an operation wrote into `out`, read back in name order, each
# named by its name with the input form's ending removed.
written_reads <- function(out) {
  files <- sort(list.files(out))
  reads <- lapply(file.path(out, files), tolp_read_fastq)
  names(reads) <- sub("\\.(fastq|fa)$", "", files)
  reads
}

# One call per operation on one input path. `at(stem)` gives an output
# path with the input form's ending (FASTA for FASTA, else FASTQ). Each
# returns what it gives back; the files it wrote are compared as well.
# `qualities` marks the operations that read qualities.
single_operations <- list(
  read = list(qualities = FALSE, run = function(input, at) tolp_read_fastq(input)),
  convert = list(qualities = FALSE, run = function(input, at) tolp_convert(input, at("c"))),
  chunk = list(qualities = FALSE, run = function(input, at) {
    suffix <- if (is_fasta_path(input)) "fa" else "fastq"
    tolp_chunk(input, file.path(dirname(at("part")), "part"), chunk_size = 15,
               output_suffix = suffix)
  }),
  slice = list(qualities = FALSE, run = function(input, at) {
    tolp_slice(input, at("s"), indices = c(40, 1, 17, 17))
  }),
  downsample = list(qualities = FALSE, run = function(input, at) {
    tolp_downsample(input, at("d"), amount = 0.4, threads = 2)
  }),
  demux = list(qualities = FALSE, run = function(input, at) {
    tolp_demux(input, at("x_{barcode}"), c("AACCGGTT", "GGGGGGGG"), max_distance = 1)
  }),
  count_barcodes = list(qualities = FALSE, run = function(input, at) {
    tolp_count_barcodes(input, c("AACCGGTT", "CCGGTT"), search_reverse_complement = TRUE)
  }),
  trim_5p = list(qualities = FALSE, run = function(input, at) {
    tolp_trim_adapters(input, at("t"), "AACCGGTT", max_distance = 1)
  }),
  concat = list(qualities = FALSE, run = function(input, at) {
    tolp_concat(c(input, input), at("cat"))
  }),
  write = list(qualities = FALSE, run = function(input, at) {
    tolp_write_fastq(tolp_read_fastq(input), at("w"))
  }),
  summary = list(qualities = TRUE, run = function(input, at) tolp_summary(input)),
  summary_detail = list(qualities = TRUE, run = function(input, at) {
    tolp_summary_detail(input, sequences = TRUE)
  }),
  quality_filter = list(qualities = TRUE, run = function(input, at) {
    tolp_quality_filter(input, at("f"), min_mean_quality = 18, max_low_q_bases = 20)
  }),
  preprocess = list(qualities = TRUE, run = function(input, at) {
    tolp_preprocess(input, at("p"), adapter = "AGATCGGAAGAGC", quality_cutoff = 5,
                    min_length = 10)
  })
)

# Runs one operation on one input into a fresh folder; gives back what it
# returned and the reads it wrote, or the error it raised.
run_cell <- function(operation, input, dir) {
  out <- file.path(dir, "out")
  unlink(out, recursive = TRUE)
  dir.create(out)
  ending <- if (is_fasta_path(input)) ".fa" else ".fastq"
  at <- function(stem) file.path(out, paste0(stem, ending))
  result <- tryCatch(operation$run(input, at), error = function(e) e)
  if (inherits(result, "error")) return(list(error = result, left = list.files(out)))
  list(value = without_paths(result, dir), files = written_reads(out))
}

no_qualities_message <- function(input) {
  paste0("needs base qualities, and a FASTA input has no qualities: ", input)
}

# Checks a cell that must be refused: the class, the message naming the
# input, and no output file left.
expect_refused <- function(cell, input, label) {
  expect_false(is.null(cell$error), label = paste(label, "raised an error"))
  if (is.null(cell$error)) return(invisible())
  expect_s3_class(cell$error, "tolp_argument_error")
  expect_true(grepl(no_qualities_message(input), conditionMessage(cell$error), fixed = TRUE),
              label = paste(label, "message:", conditionMessage(cell$error)))
  expect_identical(cell$left, character(), label = paste(label, "outputs left"))
}

# For FASTA, what the FASTQ run gave with the qualities taken out: read
# tables lose their quality column's content, counts stay as they are.
fasta_view <- function(x) {
  if (is.data.frame(x) && identical(names(x), c("name", "sequence", "quality"))) {
    return(as_fasta_reads(x))
  }
  if (is.list(x) && !is.data.frame(x)) x[] <- lapply(x, fasta_view)
  x
}

test_that("every operation gives on each input form what it gives on plain FASTQ", {
  dir <- withr::local_tempdir()
  inputs <- format_table_inputs(dir, format_table_reads())
  for (name in names(single_operations)) {
    operation <- single_operations[[name]]
    expected <- run_cell(operation, inputs[["fastq"]], dir)
    expect_null(expected$error, label = paste(name, "on FASTQ"))
    for (form in setdiff(names(inputs), "fastq")) {
      input <- inputs[[form]]
      label <- sprintf("%s on %s", name, form)
      cell <- run_cell(operation, input, dir)
      if (is_fasta_path(input) && operation$qualities) {
        expect_refused(cell, input, label)
      } else if (is_fasta_path(input)) {
        expect_null(cell$error, label = label)
        expect_identical(cell, fasta_view(expected), label = label)
      } else {
        expect_null(cell$error, label = label)
        expect_identical(cell, expected, label = label)
      }
    }
  }
})

test_that("each input form converts to each output form and reads back", {
  dir <- withr::local_tempdir()
  reads <- format_table_reads()
  inputs <- format_table_inputs(dir, reads)
  outputs <- c("fastq", "fastq.gz", "fq.zst", "fa", "fasta.gz", "fna.zst", "bam", "tolp", "mem")
  keeps_qualities <- c("fastq", "fastq.gz", "fq.zst", "bam", "tolp", "mem")
  for (form in names(inputs)) {
    input <- inputs[[form]]
    for (ending in outputs) {
      label <- sprintf("%s to .%s", form, ending)
      out <- file.path(dir, "out")
      unlink(out, recursive = TRUE)
      dir.create(out)
      # A .mem key names memory, not a file: it is left out of the folder.
      output <- if (ending == "mem") paste0("format-table-", form, ".mem") else
        file.path(out, paste0("converted.", ending))
      if (ending == "mem") tolp_mem_remove(output)
      result <- tryCatch(tolp_convert(input, output), error = function(e) e)
      if (is_fasta_path(input) && ending %in% keeps_qualities) {
        expect_refused(list(error = if (inherits(result, "error")) result,
                            left = c(list.files(out),
                                     intersect(output, tolp_mem_list()$key))),
                       input, label)
        next
      }
      expect_false(inherits(result, "error"), label = paste(label, "raised no error"))
      want <- if (is_fasta_path(input) || !ending %in% keeps_qualities) as_fasta_reads(reads) else
        reads
      expect_identical(tolp_read_fastq(output), want, label = label)
      if (ending == "mem") tolp_mem_remove(output)
    }
  }
})

test_that("pair operations give on an interleaved file what they give on two files", {
  dir <- withr::local_tempdir()
  pairs <- format_table_pairs()
  mates <- c(write_fastq(pairs$r1, file.path(dir, "in_R1.fastq")),
             write_fastq(pairs$r2, file.path(dir, "in_R2.fastq")))
  both <- rbind(pairs$r1, pairs$r2)[as.vector(rbind(1:20, 21:40)), ]
  interleaved <- c(fastq = write_fastq(both, file.path(dir, "both.fastq")))
  gz <- gzfile(file.path(dir, "both.fastq.gz"), "wb")
  writeLines(readLines(interleaved[["fastq"]]), gz)
  close(gz)
  interleaved["fastq.gz"] <- file.path(dir, "both.fastq.gz")
  interleaved["fa"] <- write_fasta_text(both, file.path(dir, "both.fa"))
  # Each call takes the input (two paths, or one with il = TRUE) and makes
  # one output path per mate, or one for both with il = TRUE.
  per_mate <- function(out, stem, ending, il) {
    if (il) file.path(out, paste0(stem, ending)) else file.path(out, paste0(stem, 1:2, ending))
  }
  pair_operations <- list(
    convert = list(qualities = FALSE, run = function(input, out, ending, il) {
      tolp_convert(input, per_mate(out, "c", ending, il), interleaved = il)
    }),
    slice = list(qualities = FALSE, run = function(input, out, ending, il) {
      tolp_slice(input, per_mate(out, "s", ending, il), head = 7, interleaved = il)
    }),
    count_barcodes = list(qualities = FALSE, run = function(input, out, ending, il) {
      tolp_count_barcodes(input, c("ACGTA", "TTTTT"), max_distance = 1, interleaved = il)
    }),
    summary = list(qualities = TRUE, run = function(input, out, ending, il) {
      tolp_summary(input, interleaved = il)
    }),
    quality_filter = list(qualities = TRUE, run = function(input, out, ending, il) {
      tolp_quality_filter(input, per_mate(out, "f", ending, il), min_mean_quality = 32,
                          interleaved = il)$records
    }),
    preprocess = list(qualities = TRUE, run = function(input, out, ending, il) {
      tolp_preprocess(input, per_mate(out, "p", ending, il), adapter = "AGATCGGAAGAGC",
                      min_length = 10, interleaved = il)$counts
    }),
    merge_pairs = list(qualities = TRUE, run = function(input, out, ending, il) {
      tolp_merge_pairs(input, file.path(out, paste0("merged", ending)),
                       per_mate(out, "u", ending, il), interleaved = il)
    })
  )
  # Read back what a run wrote, one record set per mate; merged reads are
  # single reads, one file either way.
  mates_written <- function(out, il) {
    files <- sort(list.files(out))
    reads <- lapply(files, function(file) {
      r <- tolp_read_fastq(file.path(out, file))
      if (!il || startsWith(file, "merged")) return(list(r))
      odd <- seq_len(nrow(r)) %% 2 == 1
      lapply(list(r[odd, ], r[!odd, ]), function(m) { rownames(m) <- NULL; m })
    })
    unlist(reads, recursive = FALSE)
  }
  run_pair <- function(operation, input, il, ending) {
    out <- file.path(dir, "out")
    unlink(out, recursive = TRUE)
    dir.create(out)
    result <- tryCatch(operation$run(input, out, ending, il), error = function(e) e)
    if (inherits(result, "error")) return(list(error = result, left = list.files(out)))
    list(value = without_paths(result, dir), files = mates_written(out, il))
  }
  for (name in names(pair_operations)) {
    operation <- pair_operations[[name]]
    expected <- run_pair(operation, mates, FALSE, ".fastq")
    expect_null(expected$error, label = paste(name, "on two files"))
    for (form in names(interleaved)) {
      input <- interleaved[[form]]
      label <- sprintf("%s on interleaved %s", name, form)
      fasta <- is_fasta_path(input)
      cell <- run_pair(operation, input, TRUE, if (fasta) ".fa" else ".fastq")
      if (fasta && operation$qualities) {
        expect_refused(cell, input, label)
      } else {
        expect_null(cell$error, label = label)
        want <- if (fasta) fasta_view(expected) else expected
        expect_identical(cell, want, label = label)
      }
    }
  }
})
