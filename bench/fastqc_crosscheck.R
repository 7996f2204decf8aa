# Cross-check of tolp_summary(detail = TRUE) against FastQC on the same
# files, module by module: FastQC runs with --nogroup (every position
# singly, as tolp's tables are up to 1,000 bases) and with its default
# grouping (compared with tolp's positions summed over FastQC's groups).
# For each file and module it prints the largest difference, and with
# --out writes them as a Markdown table.
#
# By default it takes the real reads that Debian ships: ShortRead's
# E-MTAB-1147 subset (r-bioc-shortread), and axe-demultiplexer's test
# reads (a GBS run with adapter dimers, PARE reads).
#   Rscript bench/fastqc_crosscheck.R [--out bench/fastqc-crosscheck-results.md] [FASTQ ...]
suppressPackageStartupMessages(library(tolp))
args <- commandArgs(trailingOnly = TRUE)
out_file <- NULL
if (length(args) >= 2 && args[[1]] == "--out") {
  out_file <- args[[2]]
  args <- args[-(1:2)]
}
debian_reads <- c(
  file.path(system.file("extdata", "E-MTAB-1147", package = "ShortRead"),
            c("ERR127302_1_subset.fastq.gz", "ERR127302_2_subset.fastq.gz")),
  file.path("/usr/share/doc/axe-demultiplexer/tests/data",
            c("gbs_R1.fastq.gz", "gbs_R2.fastq.gz", "pare_full.fq.gz")))
files <- if (length(args)) args else debian_reads[file.exists(debian_reads)]
if (!length(files))
  stop("no FASTQ files: install r-bioc-shortread or axe-demultiplexer, or name some")

# The modules of one fastqc_data.txt, as data frames named by title.
fastqc_modules <- function(fastq, grouping) {
  out <- tempfile("fastqc")
  dir.create(out)
  on.exit(unlink(out, recursive = TRUE))
  status <- system2("fastqc", c(if (!grouping) "--nogroup", "--extract", "-q", "-o", out, fastq))
  stopifnot(status == 0)
  lines <- readLines(list.files(out, "fastqc_data.txt", recursive = TRUE, full.names = TRUE))
  starts <- grep("^>>[^E]", lines)
  ends <- grep("^>>END_MODULE", lines)
  modules <- list()
  for (start in starts) {
    title <- sub("\t.*", "", sub("^>>", "", lines[start]))
    end <- ends[ends > start][1]
    body <- if (end > start + 1) lines[(start + 1):(end - 1)] else character()
    extra <- body[startsWith(body, "#Total")]  # the duplication module's summary line
    body <- body[!startsWith(body, "#Total")]
    if (length(body) < 2) {
      modules[[title]] <- NULL
      next
    }
    header <- strsplit(sub("^#", "", body[1]), "\t")[[1]]
    table <- read.table(text = body[-1], sep = "\t", col.names = header, check.names = FALSE,
                        stringsAsFactors = FALSE, quote = "", comment.char = "")
    attr(table, "extra") <- extra
    modules[[title]] <- table
  }
  modules
}

# First and last position of FastQC's "#Base" labels ("5" or "10-14").
base_range <- function(base) {
  parts <- strsplit(as.character(base), "-")
  cbind(first = as.integer(vapply(parts, `[`, "", 1)),
        last = as.integer(vapply(parts, function(p) p[length(p)], "")))
}

# FastQC writes NaN for the quantiles it cannot compute (all scores 10 of
# Illumina 1.3 reads, say): those are left out.
largest <- function(x) if (length(x <- x[!is.nan(x)])) max(abs(x)) else 0

compare_file <- function(fastq) {
  single <- fastqc_modules(fastq, grouping = FALSE)
  grouped <- fastqc_modules(fastq, grouping = TRUE)
  # FastQC guesses the quality encoding; tolp is told it.
  stats <- single[["Basic Statistics"]]
  encoding <- stats$Value[stats$Measure == "Encoding"]
  phred33 <- !grepl("Illumina 1\\.[3-7]", encoding)
  qc <- tolp_summary(fastq, phred33 = phred33, detail = TRUE)
  d <- list()
  quality <- qc$per_base_quality_R1
  fq <- single[["Per base sequence quality"]]
  pos <- as.integer(fq$Base)
  d$per_base_quality_mean <- largest(fq$Mean - quality$mean_q[pos])
  quantiles <- qc$per_base_quality_quantiles_R1
  d$per_base_quality_quantiles <- largest(unlist(Map(
    function(theirs, ours) fq[[theirs]] - quantiles[[ours]][pos],
    c("Median", "Lower Quartile", "Upper Quartile", "10th Percentile", "90th Percentile"),
    c("q50", "q25", "q75", "q10", "q90"))))
  # Grouped: tolp's per-position means summed over FastQC's groups.
  fq_grouped <- grouped[["Per base sequence quality"]]
  ranges <- base_range(fq_grouped$Base)
  group_mean <- apply(ranges, 1, function(r) {
    rows <- quality[quality$position >= r[1] & quality$position <= r[2], ]
    sum(rows$mean_q * rows$n) / sum(rows$n)
  })
  d$per_base_quality_mean_grouped <- largest(fq_grouped$Mean - group_mean)
  content <- qc$per_base_content_R1
  acgt <- content[content$base %in% c("A", "C", "G", "T"), ]
  totals <- tapply(acgt$count, acgt$position, sum)
  fq_content <- single[["Per base sequence content"]]
  d$per_base_content <- largest(unlist(lapply(c("G", "A", "T", "C"), function(b) {
    rows <- acgt[acgt$base == b, ]
    count <- rows$count[match(as.integer(fq_content$Base), rows$position)]
    count[is.na(count)] <- 0  # no such base at the position
    fq_content[[b]] - 100 * count / totals[as.character(fq_content$Base)]
  })))
  fq_n <- single[["Per base N content"]]
  d$per_base_n <- largest(fq_n[["N-Count"]] -
                            100 * quantiles$n_fraction[as.integer(fq_n$Base)])
  fq_seq_q <- single[["Per sequence quality scores"]]
  ours_seq_q <- qc$per_sequence_quality_R1
  d$per_sequence_quality <- largest(fq_seq_q$Count -
    ifelse(is.na(m <- match(fq_seq_q$Quality, ours_seq_q$quality)), 0, ours_seq_q$count[m]))
  fq_gc <- single[["Per sequence GC content"]]
  ours_gc <- qc$per_sequence_gc_R1
  d$per_sequence_gc <- largest(fq_gc$Count - ours_gc$count[match(fq_gc[["GC Content"]],
                                                                  ours_gc$gc_percent)])
  fq_tile <- single[["Per tile sequence quality"]]
  ours_tile <- qc$per_tile_quality_R1
  d$per_tile_quality <- if (is.null(fq_tile)) {
    if (nrow(ours_tile)) Inf else 0  # both without tiles: no difference
  } else {
    key <- paste(ours_tile$tile, ours_tile$position)
    m <- match(paste(fq_tile$Tile, fq_tile$Base), key)
    if (anyNA(m) || length(m) != nrow(ours_tile)) Inf
    else largest(fq_tile$Mean - ours_tile$deviation[m])
  }
  fq_dup <- single[["Sequence Duplication Levels"]]
  ours_dup <- qc$duplication_levels_R1
  d$duplication_levels <- largest(c(fq_dup[[2]] - ours_dup$distinct_percent,
                                    fq_dup[[3]] - ours_dup$reads_percent))
  remaining <- as.numeric(sub(".*\t", "", attr(fq_dup, "extra")))
  d$duplication_remaining <- largest(remaining - qc$duplication_totals_R1$remaining_percent)
  fq_over <- single[["Overrepresented sequences"]]
  if (is.null(fq_over)) fq_over <- data.frame(Sequence = character(), Count = numeric(),
                                              `Possible Source` = character(), check.names = FALSE)
  ours_over <- qc$overrepresented_sequences_R1
  ours_source <- ifelse(is.na(ours_over$source), "No Hit", ours_over$source)
  m <- match(fq_over$Sequence, ours_over$sequence)
  d$overrepresented_rows_differing <- sum(is.na(m)) + (nrow(ours_over) - sum(!is.na(m))) +
    sum(fq_over$Count[!is.na(m)] != ours_over$count[m[!is.na(m)]])
  d$overrepresented_sources_differing <- sum(fq_over[["Possible Source"]][!is.na(m)] !=
                                               ours_source[m[!is.na(m)]])
  fq_adapter <- single[["Adapter Content"]]
  ours_adapter <- qc$adapter_content_R1
  adapters <- setdiff(names(fq_adapter), "Position")
  d$adapter_content <- largest(unlist(lapply(adapters, function(a) {
    rows <- ours_adapter[ours_adapter$adapter == a, ]
    fq_adapter[[a]] - 100 * rows$fraction[as.integer(fq_adapter$Position)]
  })))
  fq_length <- single[["Sequence Length Distribution"]]
  ours_length <- qc$length_distribution_R1
  d$length_distribution <- largest(fq_length$Count -
    ifelse(is.na(m <- match(as.integer(fq_length$Length), ours_length$length)), 0,
           ours_length$count[m]))
  vapply(d, as.double, 1)
}

results <- sapply(files, compare_file)
colnames(results) <- basename(files)
reads <- vapply(files, function(f) tolp_summary(f)$basic_stats_R1$total_sequences, 1)
shown <- format(signif(results, 3), scientific = 4, trim = TRUE)
shown[] <- sub("^0$", "0", shown)
table <- c(paste0("| module | ", paste(colnames(results), collapse = " | "), " |"),
           paste0("|---|", strrep("---|", ncol(results))),
           paste0("| reads | ", paste(format(reads, big.mark = ",", scientific = FALSE),
                                      collapse = " | "), " |"),
           vapply(rownames(results), function(r) {
             paste0("| ", r, " | ", paste(shown[r, ], collapse = " | "), " |")
           }, ""))
cat(table, sep = "\n")
if (!is.null(out_file)) writeLines(table, out_file)
