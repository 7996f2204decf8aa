# A real job on the bundled sample reads: run by `make demo`.
suppressPackageStartupMessages(library(tolp))

r1 <- system.file("extdata", "sample_R1.fastq", package = "tolp")
r2 <- system.file("extdata", "sample_R2.fastq", package = "tolp")
out <- file.path(getwd(), "build", "demo")
unlink(out, recursive = TRUE)
dir.create(out, recursive = TRUE)
threads <- max(1L, min(4L, parallel::detectCores()))

count_reads <- function(path) length(readLines(path)) / 4
show <- function(paths) {
  info <- data.frame(file = basename(paths), bytes = file.size(paths),
                     reads = vapply(paths, count_reads, numeric(1)), row.names = NULL)
  print(info, row.names = FALSE)
  cat("\n")
}

cat(sprintf("tolp demo on %s and %s (%d threads)\n\n", basename(r1), basename(r2), threads))

cat("== convert: copy the pair\n")
pair <- file.path(out, c("copy_R1.fastq", "copy_R2.fastq"))
tolp_convert(c(r1, r2), pair, threads = threads)
show(pair)

cat("== chunk: split read 1 into chunks of 750 reads\n")
tolp_chunk(r1, file.path(out, "sample_R1"), chunk_size = 750, threads = threads)
show(list.files(out, "^sample_R1_chunk", full.names = TRUE))

cat("== slice: the first 5 reads, and reads 10, 20 and 30\n")
head5 <- file.path(out, "head5.fastq")
tolp_slice(r1, head5, head = 5, threads = threads)
picked <- file.path(out, "picked.fastq")
tolp_slice(r1, picked, indices = c(30, 10, 20), threads = threads)
show(c(head5, picked))
cat(readLines(picked)[c(1, 5, 9)], sep = "\n")
cat("\n")

cat("== downsample: keep 10% of the pairs, still paired\n")
sub <- file.path(out, c("sub_R1.fastq", "sub_R2.fastq"))
tolp_downsample(c(r1, r2), sub, amount = 0.1, threads = threads)
show(sub)
names1 <- sub(" .*", "", readLines(sub[1])[c(TRUE, FALSE, FALSE, FALSE)])
names2 <- sub(" .*", "", readLines(sub[2])[c(TRUE, FALSE, FALSE, FALSE)])
cat("mates still paired:", identical(names1, names2), "\n\n")

cat("outputs are in", out, "\n")
