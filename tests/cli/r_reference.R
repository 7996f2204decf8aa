# Writes the R side of every case of same_as_r.tsv: each into <out>/<case>/.
# Arguments: the cases file, the folder of the sample reads, the output folder.
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(tolp))
lines <- grep("^#", readLines(args[[1]]), value = TRUE, invert = TRUE)
defaults <- tolp_options()
for (line in lines[nzchar(lines)]) {
  fields <- strsplit(line, "\t", fixed = TRUE)[[1]]
  out <- file.path(args[[3]], fields[[1]])
  dir.create(out, recursive = TRUE, showWarnings = FALSE)
  call <- gsub("{R1}", file.path(args[[2]], "sample_R1.fastq.gz"), fields[[3]], fixed = TRUE)
  call <- gsub("{R2}", file.path(args[[2]], "sample_R2.fastq.gz"), call, fixed = TRUE)
  call <- gsub("{OUT}", out, call, fixed = TRUE)
  # In the case's folder, as the program runs, so relative paths (which
  # reports record) read the same.
  result <- local({
    here <- setwd(out)
    on.exit(setwd(here))
    eval(parse(text = call), envir = globalenv())
  })
  # Counts the program prints, as label<TAB>number lines to compare with.
  if (inherits(result, "tolp_counts")) {
    writeLines(sprintf("%s\t%.0f", result$records$label, result$records$records),
               file.path(args[[3]], paste0(fields[[1]], ".counts")))
  } else if (is.data.frame(result) && identical(names(result)[2], "count")) {
    # Records per label (barcode counts, 5' trimming), as the program prints them.
    writeLines(sprintf("%s\t%.0f", result[[1]], result$count),
               file.path(args[[3]], paste0(fields[[1]], ".counts")))
  } else if (is.list(result) && !is.null(result$merged_reads)) {
    values <- unlist(result)
    writeLines(sprintf("%s\t%s", names(values),
                       ifelse(is.na(values), "NA", sprintf("%.17g", values))),
               file.path(args[[3]], paste0(fields[[1]], ".counts")))
  } else if (is.list(result) && !is.null(result$records)) {
    records <- result$records
    writeLines(sprintf("%s\t%.0f", names(records), unlist(records)),
               file.path(args[[3]], paste0(fields[[1]], ".counts")))
  }
  do.call(tolp_options, defaults)
}
