# tolp_multiqc(): MultiQC custom content of summaries and preprocessing
# results. That MultiQC reads it, next to the program's files, is
# tests/cli/test_multiqc.sh.

read_section <- function(dir, file) jsonlite::read_json(file.path(dir, file))

sample_summary <- function(detail) {
  tolp_summary(c(sample_r1(), sample_r2()), detail = detail)
}

test_that("a summary with detail gives General Statistics per end and one graph per figure", {
  dir <- local_dir()
  x <- sample_summary(detail = TRUE)
  sections <- c("tolp_summary_general_stats", "tolp_per_base_quality", "tolp_per_base_n_content",
                "tolp_per_sequence_quality", "tolp_per_sequence_gc", "tolp_duplication_levels",
                "tolp_adapter_content")
  files <- paste0("A_", sections, "_mqc.json")
  expect_identical(tolp_multiqc(x, dir, sample = "A"), file.path(dir, files))
  stats <- read_section(dir, files[[1]])
  expect_identical(stats$plot_type, "generalstats")
  expect_identical(names(stats$pconfig),
                   c("reads", "percent_duplicates", "percent_gc", "percent_adapter"))
  expect_identical(names(stats$data), c("A_R1", "A_R2"))
  for (end in c("R1", "R2")) {
    row <- stats$data[[paste0("A_", end)]]
    expect_equal(row$reads, x[[paste0("basic_stats_", end)]]$total_sequences)
    expect_equal(row$percent_gc, x[[paste0("basic_stats_", end)]]$gc_percent)
    expect_equal(row$percent_duplicates,
                 100 - x[[paste0("duplication_totals_", end)]]$remaining_percent)
    expect_equal(row$percent_adapter, 100 * max(x[[paste0("adapter_content_", end)]]$fraction))
  }
  for (i in seq_along(sections)[-1]) {
    graph <- read_section(dir, files[[i]])
    expect_identical(graph$id, sections[[i]])
    expect_identical(graph$plot_type, "linegraph")
    expect_identical(graph$parent_id, "tolp_summary")
  }
  quality <- read_section(dir, files[[2]])$data
  expect_identical(names(quality), c("A_R1", "A_R2"))
  expect_equal(unname(unlist(quality$A_R2)), x$per_base_quality_R2$mean_q)
  expect_identical(names(quality$A_R1), as.character(x$per_base_quality_R1$position))
  n_content <- read_section(dir, files[[3]])$data$A_R1
  n_rows <- x$per_base_content_R1[x$per_base_content_R1$base == "N", ]
  expect_equal(unname(unlist(n_content)), 100 * n_rows$fraction)
  gc <- read_section(dir, files[[5]])$data$A_R1
  expect_equal(sum(unlist(gc)), 100)
  levels <- read_section(dir, files[[6]])
  expect_true(levels$pconfig$categories)
  expect_identical(names(levels$data$A_R1), x$duplication_levels_R1$level)
  adapters <- read_section(dir, files[[7]])$data
  known <- unique(x$adapter_content_R1$adapter)
  expect_identical(names(adapters), paste0(rep(c("A_R1", "A_R2"), each = length(known)), " - ",
                                           known))
  expect_equal(unname(unlist(adapters[[paste0("A_R2 - ", known[[1]])]])),
               100 * x$adapter_content_R2$fraction[x$adapter_content_R2$adapter == known[[1]]])
})

test_that("a plain summary leaves out the figures of detail; single reads have no end", {
  dir <- local_dir()
  written <- tolp_multiqc(tolp_summary(sample_r1(), max_reads = 10), dir, sample = "B.1")
  expect_identical(basename(written),
                   paste0("B.1_", c("tolp_summary_general_stats", "tolp_per_base_quality",
                                    "tolp_per_base_n_content"), "_mqc.json"))
  row <- read_section(dir, basename(written[[1]]))$data
  expect_identical(names(row), "B.1")
  expect_identical(names(row$B.1), c("reads", "percent_gc"))
  expect_identical(row$B.1$reads, 10L)
})

test_that("preprocessing results give their table and General Statistics", {
  dir <- local_dir()
  results <- list(P = paired_preprocess_result(), S = single_preprocess_result(),
                  E = empty_preprocess_result())
  written <- tolp_multiqc(results, dir)
  expect_identical(basename(written),
                   paste0(rep(names(results), each = 2),
                          c("_tolp_preprocess_mqc.json", "_tolp_preprocess_general_stats_mqc.json")))
  rows <- lapply(names(results), function(sample) {
    read_section(dir, paste0(sample, "_tolp_preprocess_general_stats_mqc.json"))$data[[sample]]
  })
  # Adapter cuts of every kind but the indels, which are among them, of both mates.
  expect_equal(rows[[1]], list(reads = 10000, percent_kept = 95.12,
                               percent_adapter = 100 * 2372 / 20000))
  expect_equal(rows[[2]], list(reads = 123456789, percent_kept = 100 * 120000000 / 123456789,
                               percent_adapter = 0))
  expect_equal(rows[[3]], list(reads = 0))
  # The table is the one the preprocessing report writes.
  tolp:::write_preprocess_report(results$P, file.path(dir, "P.json"))
  expect_identical(readLines(file.path(dir, "P_tolp_preprocess_mqc.json")),
                   readLines(file.path(dir, "P_mqc.json")))
})

test_that("samples, folders and results are checked first", {
  dir <- local_dir()
  x <- paired_preprocess_result()
  cases <- list(
    list(x, dir, NULL, "`sample` must be one name"),
    list(x, dir, "../A", "`sample` must be one name"),
    list(x, dir, ".hidden", "`sample` must be one name"),
    list(x, file.path(dir, "missing"), "A", "`folder` must be the path of an existing folder"),
    list(list(A = x), dir, "A", "`sample` must be NULL"),
    list(list(x), dir, NULL, "names of `x` must be distinct sample names"),
    list(list(A = x, A = x), dir, NULL, "names of `x` must be distinct sample names"),
    list(list(A = x, B = "no"), dir, NULL, "`x` must be a summary or preprocessing result"),
    list(data.frame(a = 1), dir, NULL, "`x` must be a summary or preprocessing result"))
  for (case in cases) {
    expect_error(tolp_multiqc(case[[1]], case[[2]], case[[3]]), case[[4]], fixed = TRUE,
                 class = "tolp_argument_error")
  }
  expect_identical(list.files(dir), character())
})
