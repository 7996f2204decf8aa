# A real job on the bundled sample reads: run by `make demo`.
suppressPackageStartupMessages(library(tolp))

r1 <- system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
r2 <- system.file("extdata", "sample_R2.fastq.gz", package = "tolp")
out <- file.path(getwd(), "build", "demo")
unlink(out, recursive = TRUE)
dir.create(out, recursive = TRUE)
threads <- max(1L, min(4L, parallel::detectCores()))

# Reads in any format tolp knows, counted by converting to plain FASTQ.
count_reads <- function(path) {
  back <- tempfile(fileext = ".fastq")
  on.exit(unlink(back))
  tolp_convert(path, back)
  if (!file.exists(back)) return(0)
  length(readLines(back)) / 4
}
show <- function(paths) {
  info <- data.frame(file = basename(paths), bytes = file.size(paths),
                     reads = vapply(paths, count_reads, numeric(1)), row.names = NULL)
  print(info, row.names = FALSE)
  cat("\n")
}

cat(sprintf("tolp demo on %s and %s (%d threads)\n\n", basename(r1), basename(r2), threads))

cat("== summary: quality control of the raw pair (plot saved as qc.png)\n")
qc <- tolp_summary(c(r1, r2), threads = threads, detail = TRUE)
print(qc)
report <- tolp_report(list(sample = qc), file.path(out, "qc.html"))
cat("report:", report, "\n")
grDevices::png(file.path(out, "qc.png"), width = 1200, height = 900, res = 110)
plot(qc)
invisible(grDevices::dev.off())
cat("\n")

cat("== formats: the pair as plain, gzip, Zstandard, .tolp and in memory\n")
formats <- file.path(out, c("sample_R1.fastq", "sample_R1.fastq.gz", "sample_R1.fastq.zst",
                            "sample_R1.tolp"))
for (f in formats) tolp_convert(r1, f, threads = threads)
tolp_convert(r1, "sample_R1.mem", threads = threads)
show(formats)
print(tolp_mem_list())
back <- file.path(out, "from_tolp.fastq")
tolp_convert(formats[4], back)
cat("read back from .tolp identical to the original:",
    identical(readLines(back), readLines(formats[1])), "\n\n")
invisible(tolp_mem_remove("sample_R1.mem"))

cat("== preprocess: adapters (from the mates' overlap), quality trimming, filters\n")
cleaned <- file.path(out, c("clean_R1.fastq.gz", "clean_R2.fastq.gz"))
print(tolp_preprocess(c(r1, r2), cleaned, quality_cutoff = 20, min_length = 30,
                      report = file.path(out, "sample_preprocess.json"), threads = threads))
cat("\n")

cat("== trim: cut the inline barcode off read 1\n")
barcodes <- c("AACCGGTT", "ACACGTGT", "AGAGTCTC", "ATATCGCG", "CAACTGGA", "CCTTAAGG",
              "CGATGCAT", "CTCTAGAG", "GACTTCAG", "GCGCATAT", "GGTTAACC", "GTCAGACT",
              "TAGCTAGC", "TCGATCGA", "TGCATGCA", "TTGGCCAA", "ACGTTGCA", "CAGTACTG",
              "GATCCTAG", "TCAGGTCA", "AGCTTCGA", "CTGAAGTC", "GTACCATG", "TGACGTAC")
trimmed <- file.path(out, c("trimmed_R1.fastq.gz", "trimmed_R2.fastq.gz"))
print(head(tolp_trim_adapters(c(r1, r2), trimmed, barcodes, max_distance = 1,
                              threads = threads), 5))
cat("\n")

cat("== filter: drop pairs with a low mean quality\n")
filtered <- file.path(out, c("filtered_R1.fastq.gz", "filtered_R2.fastq.gz"))
print(tolp_quality_filter(trimmed, filtered, min_mean_quality = 33, threads = threads))
show(filtered)

cat("== merge: join overlapping mates\n")
merged <- file.path(out, "merged.fastq.gz")
stats <- tolp_merge_pairs(filtered, merged, threads = threads)
print(round(unlist(stats), 3))
cat("\n")

cat("== demux: split the raw pairs by barcode\n")
demux <- file.path(out, "demux")
dir.create(demux)
counts <- tolp_demux(c(r1, r2), file.path(demux, c("{barcode}_R1.fastq", "{barcode}_R2.fastq")),
                     barcodes, max_distance = 1, threads = threads)
print(head(counts$records[order(-counts$records$records), ], 5), row.names = FALSE)
show(head(sort(list.files(demux, "_R1", full.names = TRUE)), 5))

cat("== chunk, slice, downsample\n")
tolp_chunk(r1, file.path(out, "sample_R1"), chunk_size = 750, threads = threads)
picked <- file.path(out, "picked.fastq")
tolp_slice(r1, picked, indices = c(30, 10, 20), threads = threads)
sub <- file.path(out, c("sub_R1.fastq", "sub_R2.fastq"))
tolp_downsample(c(r1, r2), sub, amount = 0.1, threads = threads)
show(c(list.files(out, "^sample_R1_chunk", full.names = TRUE), picked, sub))

cat("outputs are in", out, "\n")
