# One row per read end of tolp_summary(): read and base counts, lengths, GC
# share and mean quality, so raw and cleaned reads of a sample compare at a
# glance. Run by Snakemake's script directive, which defines `snakemake`.
source(file.path(snakemake@scriptdir, "log.R"))
log_to_rule_file(snakemake@log[[1]])
library(tolp)

qc <- tolp_summary(c(snakemake@input[["r1"]], snakemake@input[["r2"]]),
                   threads = snakemake@threads)
print(qc)
rows <- lapply(c("R1", "R2"), function(end) {
  stats <- qc[[paste0("basic_stats_", end)]]
  quality <- qc[[paste0("per_base_quality_", end)]]
  mean_quality <- if (sum(quality$n) > 0) sum(quality$mean_q * quality$n) / sum(quality$n) else NA
  data.frame(sample = snakemake@wildcards[["sample"]], end = end, stats,
             mean_quality = round(mean_quality, 3))
})
write.table(do.call(rbind, rows), snakemake@output[[1]], sep = "\t", quote = FALSE,
            row.names = FALSE)
