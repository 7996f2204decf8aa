# Hand-made results of tolp_preprocess(), built from lists of the layout the
# preprocessing routine returns, for the tests that need no run.

preprocess_settings <- function(...) {
  settings <- list(adapter = character(), quality_cutoff = 20, quality_cutoff_5 = 0,
                   min_length = 15, max_n = Inf, poly_g = FALSE, error_rate = 0.1,
                   min_overlap = 3, indels = TRUE, check_pairs = TRUE, trim_front = 0,
                   trim_tail = 0, max_length = Inf, low_complexity = 0, umi = NULL,
                   adapter_choice = "given")
  utils::modifyList(settings, list(...))
}

# The trimming steps of a result, in the order the routine lists them.
preprocess_steps <- c("poly_g", "quality_5", "quality_3", "adapter", "read_through", "umi",
                      "front", "tail")

# 10,000 pairs, 488 of them dropped, trimmed by quality, adapter and
# read-through, with some mates kept as unpaired.
paired_preprocess_result <- function(input = c("A_R1.fastq.gz", "A_R2.fastq.gz")) {
  counts <- list(
    paired = TRUE,
    records = c(input = 10000, output = 9512, too_short = 421, too_long = 0, too_many_n = 67,
                low_complexity = 0),
    mates = list(mate = c("R1", "R2"), reads_in = c(10000, 10000),
                 bases_in = c(1500000, 1500000), reads_out = c(9512, 9512),
                 bases_out = c(1321000, 1300000), unpaired_reads = c(12, 30),
                 unpaired_bases = c(1800, 4000), umi_reads = c(0, 0)),
    trimming = list(step = preprocess_steps,
                    reads_R1 = c(0, 0, 5000, 10, 1200, 0, 0, 0),
                    bases_R1 = c(0, 0, 80000, 300, 36000, 0, 0, 0),
                    reads_R2 = c(0, 0, 5500, 12, 1150, 0, 0, 0),
                    bases_R2 = c(0, 0, 90000, 340, 34000, 0, 0, 0)),
    adapter_used = list(mate = c("R1", "R2"),
                        sequence = c("AGATCGGAAGAGC", "AGATCGGAAGAGC"),
                        source = c("given", "given"), name = c("", ""), reads = c(0, 0),
                        sampled = c(0, 0)),
    adapter_cuts = list(kind = c("overlap", "mates", "adapter", "partial", "short_end", "indel"),
                        reads_R1 = c(1200, 4, 3, 2, 1, 1), reads_R2 = c(1150, 5, 4, 2, 1, 0)),
    adapters = list(mate = c("R1", "R1", "R2"),
                    sequence = c("AGATCGGAAGAGCACACGTC", "AGATCGGAAGAG", "AGATCGGAAGAGCGTCGTGT"),
                    reads = c(812, 40, 790)))
  tolp:::new_preprocess_result(counts, input, c("out_R1.fastq.gz", "out_R2.fastq.gz"),
                               c("single_R1.fastq.gz", "single_R2.fastq.gz"),
                               preprocess_settings(adapter = "AGATCGGAAGAGC",
                                                   adapter_choice = "given"))
}

# Single reads in numbers large enough for separators in every place;
# poly-G trimming was on but cut nothing.
single_preprocess_result <- function(input = "B.fastq") {
  counts <- list(
    paired = FALSE,
    records = c(input = 123456789, output = 120000000, too_short = 3456789, too_long = 0,
                too_many_n = 0, low_complexity = 0),
    mates = list(mate = "R1", reads_in = 123456789, bases_in = 18518518350,
                 reads_out = 120000000, bases_out = 17000000000, unpaired_reads = 0,
                 unpaired_bases = 0, umi_reads = 0),
    trimming = list(step = preprocess_steps,
                    reads_R1 = c(0, 2000, 30000000, 0, 0, 0, 0, 0),
                    bases_R1 = c(0, 2500, 1200000000, 0, 0, 0, 0, 0)),
    adapter_used = list(mate = "R1", sequence = "", source = "none", name = "", reads = 0,
                        sampled = 100000),
    adapter_cuts = list(kind = c("overlap", "mates", "adapter", "partial", "short_end", "indel"),
                        reads_R1 = rep(0, 6)),
    adapters = list(mate = character(), sequence = character(), reads = numeric()))
  tolp:::new_preprocess_result(counts, input, "out.fastq", character(),
                               preprocess_settings(poly_g = TRUE, quality_cutoff_5 = 10,
                                                   max_n = 0.1))
}

# Empty paired input.
empty_preprocess_result <- function() {
  counts <- list(
    paired = TRUE,
    records = c(input = 0, output = 0, too_short = 0, too_long = 0, too_many_n = 0,
                low_complexity = 0),
    mates = list(mate = c("R1", "R2"), reads_in = c(0, 0), bases_in = c(0, 0),
                 reads_out = c(0, 0), bases_out = c(0, 0), unpaired_reads = c(0, 0),
                 unpaired_bases = c(0, 0), umi_reads = c(0, 0)),
    trimming = list(step = preprocess_steps, reads_R1 = rep(0, 8), bases_R1 = rep(0, 8),
                    reads_R2 = rep(0, 8), bases_R2 = rep(0, 8)),
    adapters = list(mate = character(), sequence = character(), reads = numeric()))
  tolp:::new_preprocess_result(counts, c("E_R1.fastq", "E_R2.fastq"),
                               c("e1.fastq", "e2.fastq"), character(), preprocess_settings())
}
