# Cross-check of tolp_summary against FastQC's per-base tables on the same
# file: mean quality per position and base content per position. FastQC
# runs with --nogroup so that it reports every position singly; its base
# percentages leave N out of the denominator, so tolp's counts are
# compared the same way. With detail = TRUE it also compares duplication
# levels, over-represented sequences and the Illumina Universal adapter
# content; these agree exactly only for files of at most 100,000 reads
# (beyond that FastQC tracks its first 100,000 distinct sequences, tolp
# the distinct sequences of its first 100,000 reads).
#   Rscript bench/fastqc_crosscheck.R [FASTQ]
suppressPackageStartupMessages(library(tolp))
args <- commandArgs(trailingOnly = TRUE)
fastq <- if (length(args)) args[[1]] else system.file("extdata", "sample_R1.fastq.gz", package = "tolp")
out <- tempfile("fastqc")
dir.create(out)
status <- system2("fastqc", c("--nogroup", "--extract", "-q", "-o", out, fastq))
stopifnot(status == 0)
data_file <- list.files(out, "fastqc_data.txt", recursive = TRUE, full.names = TRUE)
lines <- readLines(data_file)

module <- function(title) {
  start <- grep(paste0("^>>", title), lines)
  end <- grep("^>>END_MODULE", lines)
  end <- end[end > start][1]
  body <- lines[(start + 1):(end - 1)]
  body <- body[!startsWith(body, "#Total")]  # the duplication module's summary line
  header <- strsplit(sub("^#", "", body[1]), "\t")[[1]]
  table <- read.table(text = body[-1], sep = "\t", col.names = header, check.names = FALSE,
                      stringsAsFactors = FALSE)
  table
}

fq_quality <- module("Per base sequence quality")
fq_content <- module("Per base sequence content")
qc <- tolp_summary(fastq, detail = TRUE)
ours_q <- qc$per_base_quality_R1
ours_c <- qc$per_base_content_R1

quality_diff <- max(abs(as.numeric(fq_quality$Mean) - ours_q$mean_q[as.integer(fq_quality$Base)]))
acgt <- ours_c[ours_c$base %in% c("A", "C", "G", "T"), ]
totals <- tapply(acgt$count, acgt$position, sum)
percent <- function(b) {
  rows <- acgt[acgt$base == b, ]
  100 * rows$count[match(as.integer(fq_content$Base), rows$position)] /
    totals[as.character(fq_content$Base)]
}
content_diff <- max(vapply(c("G", "A", "T", "C"), function(b) {
  max(abs(as.numeric(fq_content[[b]]) - percent(b)))
}, numeric(1)))
cat(sprintf("file: %s\npositions compared: %d\n", fastq, nrow(fq_quality)))
cat(sprintf("largest difference in mean quality per position: %.6f\n", quality_diff))
cat(sprintf("largest difference in base percentage per position: %.6f\n", content_diff))

fq_dup <- module("Sequence Duplication Levels")
ours_dup <- qc$duplication_levels_R1
dup_diff <- max(abs(fq_dup[[2]] - ours_dup$distinct_percent),
                abs(fq_dup[[3]] - ours_dup$reads_percent))
remaining <- as.numeric(sub(".*\t", "", grep("^#Total Deduplicated", lines, value = TRUE)))
# FastQC lists no table when nothing is over-represented.
fq_over <- if (any(grepl("^>>Overrepresented sequences\tpass", lines))) {
  data.frame(Sequence = character(), Count = numeric())
} else {
  module("Overrepresented sequences")
}
ours_over <- qc$overrepresented_sequences_R1
same_over <- setequal(paste(fq_over$Sequence, fq_over$Count), paste(ours_over$sequence, ours_over$count))
fq_adapter <- module("Adapter Content")
ours_adapter <- qc$adapter_content_R1[qc$adapter_content_R1$adapter == "Illumina Universal Adapter", ]
adapter_diff <- max(abs(fq_adapter[["Illumina Universal Adapter"]] -
                        100 * ours_adapter$fraction[fq_adapter$Position]))
cat(sprintf("largest difference in duplication level shares: %.6f\n", dup_diff))
cat(sprintf("reads left after deduplication: FastQC %s, tolp %.1f\n", remaining,
            qc$duplication_totals_R1$remaining_percent))
cat(sprintf("over-represented sequences and counts alike: %s (%d)\n", same_over, nrow(ours_over)))
cat(sprintf("largest difference in Illumina Universal adapter content: %.6f\n", adapter_diff))
unlink(out, recursive = TRUE)
