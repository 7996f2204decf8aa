# The JSON report of tolp_preprocess(). One file carries tolp's own figures
# and, in the same object, a MultiQC custom-content section; MultiQC reads
# custom content only from files named *_mqc.json, so that section is also
# written to such a file beside any report named otherwise. A MultiQC file
# holds one section, so the General Statistics columns of the sample
# (R/multiqc.R) go to a file of their own beside it.

# Writes the report of `x` to `path` and returns the paths written.
# All files are side files (R/side-files.R): all are written, or none.
write_preprocess_report <- function(x, path, sample = report_sample_name(path)) {
  section <- multiqc_section(x, sample)
  files <- report_files(path)
  contents <- list(json_text(c(report_figures(x, sample), section)), json_text(section),
                   json_text(preprocess_general_stats(x, sample)))
  names(contents) <- c("report", "the MultiQC file of report",
                       "the General Statistics file of report")
  write_side_files(files, contents[names(files)])
  invisible(unname(files))
}

# The files a report at `path` writes, named as the argument checks call
# them: the report, unless it is one already its MultiQC file, and its
# General Statistics file.
report_files <- function(path) {
  files <- c(report = path, "the MultiQC file of report" = multiqc_path(path))
  if (files[[2]] == path) files <- files[1]
  c(files, "the General Statistics file of report" = general_stats_path(path))
}

# "<folder>/<sample>_tolp_preprocess_general_stats_mqc.json", as
# tolp_multiqc() names it.
general_stats_path <- function(path) {
  folder <- substr(path, 1L, nchar(path) - nchar(basename(path)))
  paste0(folder, report_sample_name(path), "_tolp_preprocess_general_stats_mqc.json")
}

# "<folder>/A.json" and "<folder>/A_mqc.json" are both sample "A".
report_sample_name <- function(path) {
  stem <- sub("\\.json$", "", basename(path), ignore.case = TRUE)
  if (grepl(".(_mqc)$", stem)) stem <- sub("_mqc$", "", stem)
  stem
}

multiqc_path <- function(path) {
  if (grepl("_mqc\\.json$", path)) return(path)
  sub("\\.json$", "_mqc.json", path, ignore.case = TRUE)
}

# tolp's side of the report. Paths and adapters stay arrays even when they
# hold one element, so readers need not tell one from many.
report_figures <- function(x, sample) {
  settings <- x$settings
  for (arg in c("adapter", "trim_front", "trim_tail")) settings[[arg]] <- I(settings[[arg]])
  for (arg in c("max_n", "max_length")) {
    if (isTRUE(is.infinite(settings[[arg]]))) settings[arg] <- list(NULL)
  }
  list(sample = sample, tolp_version = unname(as.character(getNamespaceVersion("tolp"))),
       paired = isTRUE(x$paired), input = I(x$input), output = I(x$output),
       unpaired = I(x$unpaired), settings = settings, records = as.list(x$records),
       mates = x$mates, trimming = x$trimming, adapter_used = x$adapter_used,
       adapter_cuts = x$adapter_cuts, adapters = x$adapters)
}

multiqc_columns <- list(
  records_in = list(title = "Reads in", description = "Reads in the input (pairs, for paired input)",
                    format = "{:,.0f}", min = 0),
  records_out = list(title = "Reads out", description = "Reads (pairs) written to the outputs",
                     format = "{:,.0f}", min = 0),
  percent_kept = list(title = "% kept", description = "Share of the reads (pairs) kept",
                      suffix = "%", format = "{:,.1f}", min = 0, max = 100),
  percent_bases_trimmed = list(title = "% bases trimmed",
                               description = "Share of the input bases removed by trimming",
                               suffix = "%", format = "{:,.1f}", min = 0, max = 100),
  too_short = list(title = "Too short",
                   description = "Reads (pairs) dropped as too short after trimming",
                   format = "{:,.0f}", min = 0),
  too_many_n = list(title = "Too many N", description = "Reads (pairs) dropped for their N bases",
                    format = "{:,.0f}", min = 0),
  too_long = list(title = "Too long",
                  description = "Reads (pairs) dropped as too long after trimming",
                  format = "{:,.0f}", min = 0),
  low_complexity = list(title = "Low complexity",
                        description = "Reads (pairs) dropped for too few bases that differ from the next",
                        format = "{:,.0f}", min = 0),
  percent_read_through = list(title = "% read-through",
                              description = "Share of the pairs whose mates ran into the adapter",
                              suffix = "%", format = "{:,.1f}", min = 0, max = 100),
  adapter = list(title = "Adapter",
                 description = "The adapter of each mate and how it was chosen (given, or detected from the mates' overlap, a known adapter or shared read ends)"),
  percent_adapter_overlap = list(title = "% cut by overlap",
                                 description = "Share of the reads cut where the mates' overlap showed the insert's end",
                                 suffix = "%", format = "{:,.1f}", min = 0, max = 100),
  percent_adapter_match = list(title = "% cut at adapter",
                               description = "Share of the reads cut at an adapter match of their own or of their mate",
                               suffix = "%", format = "{:,.1f}", min = 0, max = 100),
  percent_short_end = list(title = "% 1-3 bases at end",
                           description = "Share of the reads cut at 1 to 3 adapter bases at their very end",
                           suffix = "%", format = "{:,.2f}", min = 0, max = 100, hidden = TRUE),
  percent_indel = list(title = "% indel matches",
                       description = "Share of the reads cut at an adapter match with an insertion or deletion",
                       suffix = "%", format = "{:,.2f}", min = 0, max = 100, hidden = TRUE))

# The MultiQC table section with this sample's row. Figures that do not
# apply (read-through of single reads, shares of an empty input) are left
# out of the row, which MultiQC shows as an empty cell.
multiqc_section <- function(x, sample) {
  figures <- as.list(summary(x)[names(multiqc_columns)])
  row <- figures[!vapply(figures, is.na, logical(1))]
  list(id = "tolp_preprocess", section_name = "tolp preprocess",
       description = "Reads kept, removed and trimmed by tolp_preprocess().",
       plot_type = "table",
       pconfig = list(id = "tolp_preprocess_table", title = "tolp preprocess",
                      namespace = "tolp"),
       headers = multiqc_columns, data = stats::setNames(list(row), sample))
}
