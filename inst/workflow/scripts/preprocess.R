# Trims and filters one sample's read pair. The report is named after the
# sample, so tolp_preprocess() takes that name for the MultiQC row and also
# writes <sample>_mqc.json beside it. Run by Snakemake's script directive.
source(file.path(snakemake@scriptdir, "log.R"))
log_to_rule_file(snakemake@log[[1]])
library(tolp)

settings <- snakemake@params[["settings"]]
result <- tolp_preprocess(
  input = c(snakemake@input[["r1"]], snakemake@input[["r2"]]),
  output = c(snakemake@output[["r1"]], snakemake@output[["r2"]]),
  adapter = settings[["adapter"]],
  quality_cutoff = settings[["quality_cutoff"]],
  quality_cutoff_5 = settings[["quality_cutoff_5"]],
  min_length = settings[["min_length"]],
  poly_g = isTRUE(settings[["poly_g"]]),
  report = snakemake@output[["report"]],
  threads = snakemake@threads
)
print(result)
