# Runs the testthat suite against the package installed in .Rlib and writes
# "passed failed" (test blocks) to the file named by the first argument.
args <- commandArgs(trailingOnly = TRUE)
counts_file <- if (length(args)) args[[1]] else ""
library(testthat)
library(tolp)
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE),
                                                              value = TRUE)[1])), ".."))
results <- as.data.frame(test_dir(file.path(root, "tests", "testthat"),
                                  reporter = ProgressReporter$new(show_praise = FALSE),
                                  stop_on_failure = FALSE, package = "tolp", load_package = "installed"))
failed <- sum(results$failed > 0 | results$error)
passed <- nrow(results) - failed - sum(results$skipped & !(results$failed > 0 | results$error))
cat(sprintf("R tests: %d passed, %d failed, %d skipped\n", passed, failed,
            sum(results$skipped)))
if (nzchar(counts_file)) writeLines(sprintf("%d %d", passed, failed), counts_file)
