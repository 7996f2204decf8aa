# Long mates (1 kb, 100 kb, 1 Mb) merged in a child R whose address space
# is limited: each overlapping pair becomes exactly its fragment (the
# mates' miscalled bases score lower than their partners', so the consensus
# takes the right one), a pair of mates that do not overlap stays unmerged.

random_bases <- function(n) paste(sample(c("A", "C", "G", "T"), n, replace = TRUE), collapse = "")

reverse_complement <- function(s) {
  chartr("ACGT", "TGCA", paste(rev(strsplit(s, "", fixed = TRUE)[[1]]), collapse = ""))
}

# The read with the bases at `at` changed and scored 2.
miscalled <- function(sequence, at) {
  bases <- strsplit(sequence, "", fixed = TRUE)[[1]]
  quality <- rep("I", length(bases))
  bases[at] <- ifelse(bases[at] == "A", "C", "A")
  quality[at] <- "#"
  list(sequence = paste(bases, collapse = ""), quality = paste(quality, collapse = ""))
}

# A pair of `size`-base mates of a fragment of 1.6 times that, each mate
# with substitutions at a few places of the overlap the other reads right.
overlapping_pair <- function(size) {
  fragment <- random_bases(as.integer(size * 1.6))
  n <- nchar(fragment)
  overlap_start <- n - size + 1  # in the fragment, where R2's bases begin
  in_overlap <- seq(overlap_start, size, length.out = 8)
  r1 <- miscalled(substr(fragment, 1, size), round(in_overlap[c(1, 3, 5, 7)]))
  # R2 reads the reverse complement: fragment position p is its base n - p + 1.
  r2 <- miscalled(reverse_complement(substr(fragment, overlap_start, n)),
                  n - round(in_overlap[c(2, 4, 6, 8)]) + 1)
  list(fragment = fragment, r1 = r1, r2 = r2)
}

test_that("long mates merge into their fragments under a memory limit", {
  set.seed(21)
  dir <- local_dir()
  sizes <- c(1000, 100000, 1000000)
  pairs <- lapply(sizes, overlapping_pair)
  apart <- list(r1 = miscalled(random_bases(50000), integer()),
                r2 = miscalled(random_bases(50000), integer()))
  mates <- lapply(c("r1", "r2"), function(m) {
    reads <- c(lapply(pairs, `[[`, m), list(apart[[m]]))
    data.frame(name = paste0("p", seq_along(reads), "/", substring(m, 2)),
               sequence = vapply(reads, `[[`, "", "sequence"),
               quality = vapply(reads, `[[`, "", "quality"), stringsAsFactors = FALSE)
  })
  inputs <- c(write_fastq(mates[[1]], file.path(dir, "R1.fastq")),
              write_fastq(mates[[2]], file.path(dir, "R2.fastq")))
  script <- c(
    "library(tolp)",
    "a <- commandArgs(trailingOnly = TRUE)",
    "s <- tolp_merge_pairs(a[1:2], a[3], c(a[4], a[5]), threads = as.integer(a[6]))",
    "cat(s$merged_reads, s$unmerged_reads, '\\n')")
  for (threads in c(1L, 3L)) {
    out <- file.path(dir, paste0(c("merged", "unmerged_R1", "unmerged_R2"), threads, ".fastq"))
    printed <- run_under_memory_limit(script, c(inputs, out, threads), limit_kib = 524288L)
    expect_equal(trimws(tail(printed, 1)), "3 1", info = paste("threads", threads))
    merged <- read_fastq(out[1])
    expect_equal(merged$name, paste0("p", seq_along(sizes), "/1"))
    expect_true(all(merged$sequence == vapply(pairs, `[[`, "", "fragment")),
                info = paste("threads", threads))
    expect_equal(read_fastq(out[2])$sequence, apart$r1$sequence)
  }
})
