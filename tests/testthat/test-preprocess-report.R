# The JSON report of a preprocessing result, and what MultiQC makes of it.

write_report <- function(x, path) tolp:::write_preprocess_report(x, path)

multiqc_keys <- c("id", "section_name", "description", "plot_type", "pconfig", "headers", "data")

test_that("the report gives back every count, the settings and the paths", {
  dir <- local_dir()
  x <- paired_preprocess_result()
  path <- file.path(dir, "A.json")
  expect_identical(write_report(x, path),
                   file.path(dir, c("A.json", "A_mqc.json", "A_tolp_preprocess_general_stats_mqc.json")))
  back <- jsonlite::read_json(path, simplifyVector = TRUE)
  expect_identical(back$sample, "A")
  expect_identical(back$paired, TRUE)
  expect_identical(back$input, x$input)
  expect_identical(back$unpaired, x$unpaired)
  expect_equal(back$records, as.list(x$records))
  expect_equal(back$mates, x$mates)
  expect_equal(back$trimming, x$trimming)
  expect_equal(back$adapters, x$adapters)
  expect_identical(names(back$settings), names(x$settings))
  kept <- setdiff(names(x$settings), c("max_n", "max_length"))
  expect_equal(back$settings[kept], x$settings[kept])
  # Inf is not JSON: a filter that is off is null.
  expect_null(back$settings$max_n)
  expect_null(back$settings$max_length)
  # The MultiQC row of this sample: the key figures of summary().
  row <- back$data$A
  expect_identical(names(row), c("records_in", "records_out", "percent_kept",
                                 "percent_bases_trimmed", "too_short", "too_many_n", "too_long",
                                 "low_complexity", "percent_read_through", "adapter", "percent_adapter_overlap",
                                 "percent_adapter_match", "percent_short_end",
                                 "percent_indel"))
  expect_identical(row$adapter, "R1: AGATCGGAAGAGC (given); R2: AGATCGGAAGAGC (given)")
  expect_equal(back$adapter_used, x$adapter_used)
  expect_equal(back$adapter_cuts, x$adapter_cuts)
  expect_equal(unlist(row), unlist(summary(x)[names(row)]))
  expect_equal(row$percent_adapter_overlap, 100 * (1200 + 1150) / 20000)
  expect_identical(back$plot_type, "table")
  expect_identical(names(back$headers), names(row))
})

test_that("paths and adapters stay arrays, and Inf and missing figures become null or absent", {
  dir <- local_dir()
  x <- single_preprocess_result()
  x$settings$adapter <- "AGATCGGAAGAGC"
  path <- file.path(dir, "B.json")
  write_report(x, path)
  text <- paste(readLines(path), collapse = "\n")
  expect_match(text, '"input": ["B.fastq"]', fixed = TRUE)
  expect_match(text, '"unpaired": []', fixed = TRUE)
  expect_match(text, '"adapter": ["AGATCGGAAGAGC"]', fixed = TRUE)
  expect_match(text, '"adapters": []', fixed = TRUE)
  back <- jsonlite::read_json(path)
  expect_identical(back$settings$max_n, 0.1)
  expect_identical(back$records$input, 123456789L)
  expect_identical(back$mates[[1]]$bases_in, 18518518350)
  # Single reads have no read-through share.
  expect_false("percent_read_through" %in% names(back$data$B))

  # Without input there are no shares either.
  write_report(empty_preprocess_result(), file.path(dir, "C.json"))
  empty <- jsonlite::read_json(file.path(dir, "C.json"))
  expect_identical(names(empty$data$C), c("records_in", "records_out", "too_short", "too_many_n",
                                          "too_long", "low_complexity"))
})

test_that("a report named *_mqc.json is the MultiQC file itself", {
  dir <- local_dir()
  path <- file.path(dir, "D_mqc.json")
  expect_identical(write_report(paired_preprocess_result(), path),
                   c(path, file.path(dir, "D_tolp_preprocess_general_stats_mqc.json")))
  expect_identical(list.files(dir), c("D_mqc.json", "D_tolp_preprocess_general_stats_mqc.json"))
  back <- jsonlite::read_json(path)
  expect_identical(back$sample, "D")
  expect_identical(names(back$data), "D")
})

test_that("the MultiQC file beside a report holds only the MultiQC section", {
  dir <- local_dir()
  write_report(paired_preprocess_result(), file.path(dir, "E.JSON"))
  expect_setequal(list.files(dir), c("E.JSON", "E_mqc.json", "E_tolp_preprocess_general_stats_mqc.json"))
  section <- jsonlite::read_json(file.path(dir, "E_mqc.json"))
  expect_identical(names(section), multiqc_keys)
  expect_identical(section, jsonlite::read_json(file.path(dir, "E.JSON"))[multiqc_keys])
})

test_that("MultiQC makes one table with a row per sample from a folder of reports", {
  skip_if(Sys.which("multiqc") == "")
  dir <- local_dir()
  reports <- file.path(dir, "reports")
  dir.create(reports)
  write_report(paired_preprocess_result(), file.path(reports, "A.json"))
  write_report(single_preprocess_result(), file.path(reports, "B_mqc.json"))
  out <- file.path(dir, "multiqc")
  run <- processx::run("multiqc", c("--no-ansi", "--force", "--outdir", out, reports),
                       error_on_status = FALSE, env = c("current", HOME = dir))
  expect_identical(run$status, 0L, info = paste(run$stdout, run$stderr))
  table <- utils::read.delim(file.path(out, "multiqc_data", "multiqc_tolp_preprocess_table.txt"),
                             stringsAsFactors = FALSE)
  expect_identical(table$Sample, c("A", "B"))
  expect_identical(table$records_in, c(10000L, 123456789L))
  expect_identical(table$records_out, c(9512L, 120000000L))
  expect_identical(table$too_short, c(421L, 3456789L))
  expect_equal(table$percent_kept, c(95.12, 100 * 120000000 / 123456789))
  expect_equal(table$percent_read_through, c(12, NA))
  # Each report's General Statistics file gives its sample a row there.
  stats <- utils::read.delim(file.path(out, "multiqc_data", "multiqc_general_stats.txt"),
                             stringsAsFactors = FALSE, check.names = FALSE)
  expect_identical(stats$Sample, c("A", "B"))
  column <- function(key) stats[[grep(paste0("-tolp_preprocess-", key, "$"), names(stats))]]
  expect_identical(column("reads"), c(10000L, 123456789L))
  expect_equal(column("percent_kept"), c(95.12, 100 * 120000000 / 123456789))
  expect_equal(column("percent_adapter"), c(100 * 2372 / 20000, 0))
})
