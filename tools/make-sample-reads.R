# Writes deterministic, Illumina-like paired reads for examples, the demo
# and tests:
#   Rscript tools/make-sample-reads.R OUT_PREFIX N_PAIRS [READ_LENGTH] [SEED]
# gives OUT_PREFIX_R1.fastq and OUT_PREFIX_R2.fastq. The bundled sample is
#   Rscript tools/make-sample-reads.R inst/extdata/sample 2000
#   gzip -9 -n inst/extdata/sample_R1.fastq inst/extdata/sample_R2.fastq
# Read 1 starts with one of 24
# 8-base barcodes; fragments are ~250 bases, so pairs overlap and short
# fragments run into the adapter; qualities fall towards the 3' end and a
# few bases are N.

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 2) stop("usage: make-sample-reads.R OUT_PREFIX N_PAIRS [READ_LENGTH] [SEED]")
prefix <- args[[1]]
n_pairs <- as.integer(args[[2]])
read_length <- if (length(args) >= 3) as.integer(args[[3]]) else 150L
seed <- if (length(args) >= 4) as.integer(args[[4]]) else 42L
set.seed(seed)

bases <- c("A", "C", "G", "T")
barcodes <- c("AACCGGTT", "ACACGTGT", "AGAGTCTC", "ATATCGCG", "CAACTGGA", "CCTTAAGG",
              "CGATGCAT", "CTCTAGAG", "GACTTCAG", "GCGCATAT", "GGTTAACC", "GTCAGACT",
              "TAGCTAGC", "TCGATCGA", "TGCATGCA", "TTGGCCAA", "ACGTTGCA", "CAGTACTG",
              "GATCCTAG", "TCAGGTCA", "AGCTTCGA", "CTGAAGTC", "GTACCATG", "TGACGTAC")
adapter <- "AGATCGGAAGAGC"
complement <- c(A = "T", C = "G", G = "C", T = "A", N = "N")

revcomp <- function(x) {
  vapply(strsplit(x, "", fixed = TRUE), function(b) paste(rev(complement[b]), collapse = ""),
         character(1))
}

random_dna <- function(n, len) {
  m <- matrix(sample(bases, n * len, replace = TRUE), nrow = n)
  apply(m, 1, paste, collapse = "")
}

# Phred scores near 38 at the 5' end falling to ~25 at the 3' end, noisy.
qualities <- function(n, len) {
  pos <- rep(seq_len(len), each = n)
  mean_q <- 38 - 13 * (pos / len)^2
  q <- round(pmin(41, pmax(2, stats::rnorm(n * len, mean_q, 3))))
  m <- matrix(q, nrow = n)
  apply(m, 1, function(row) rawToChar(as.raw(row + 33L)))
}

add_n <- function(seqs, rate = 0.002) {
  chars <- strsplit(seqs, "", fixed = TRUE)
  vapply(chars, function(b) {
    hit <- stats::runif(length(b)) < rate
    b[hit] <- "N"
    paste(b, collapse = "")
  }, character(1))
}

fit <- function(x, len) {
  short <- nchar(x) < len
  x[short] <- paste0(x[short], strrep("A", len - nchar(x[short])))
  substr(x, 1, len)
}

chunk_size <- 20000L
con1 <- file(paste0(prefix, "_R1.fastq"), "wb")
con2 <- file(paste0(prefix, "_R2.fastq"), "wb")
written <- 0L
while (written < n_pairs) {
  n <- min(chunk_size, n_pairs - written)
  ids <- written + seq_len(n)
  fragment_len <- pmax(60L, as.integer(round(stats::rnorm(n, 250, 30))))
  fragments <- vapply(fragment_len, function(len) paste(sample(bases, len, TRUE), collapse = ""),
                      character(1))
  bc <- sample(barcodes, n, replace = TRUE)
  insert1 <- paste0(bc, fragments, adapter, random_dna(n, 20))
  insert2 <- paste0(revcomp(fragments), adapter, random_dna(n, 20))
  r1 <- add_n(fit(insert1, read_length))
  r2 <- add_n(fit(insert2, read_length))
  tile <- 1101L + (ids %/% 5000L) %% 12L
  x <- 1000L + (ids * 37L) %% 20000L
  y <- 1000L + (ids * 91L) %% 20000L
  name <- sprintf("TOLP01:42:HXXXXXXXX:1:%d:%d:%d", tile, x, y)
  writeLines(paste0("@", name, " 1:N:0:", bc, "\n", r1, "\n+\n", qualities(n, read_length)),
             con1, sep = "\n")
  writeLines(paste0("@", name, " 2:N:0:", bc, "\n", r2, "\n+\n", qualities(n, read_length)),
             con2, sep = "\n")
  written <- written + n
}
close(con1)
close(con2)
