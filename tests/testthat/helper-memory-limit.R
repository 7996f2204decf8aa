# Runs R code in a child Rscript whose address space is capped with
# `ulimit -v`, so a run that would take more memory fails there instead of
# on the machine. The test is skipped where the limit cannot be set.
# `lines` is the child's script; `args` reach it as commandArgs(TRUE).
# Returns what the child printed; its exit status must be 0.
run_under_memory_limit <- function(lines, args = character(), limit_kib = 1048576L) {
  bash <- Sys.which("bash")
  testthat::skip_if(bash == "", "bash is not on PATH")
  testthat::skip_if(
    system2(bash, c("-c", shQuote(sprintf("ulimit -v %d", limit_kib))),
            stdout = FALSE, stderr = FALSE) != 0,
    "ulimit -v cannot be set here")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(lines, script)
  command <- sprintf("ulimit -v %d && R_LIBS=%s %s %s", limit_kib,
                     shQuote(paste(.libPaths(), collapse = ":")),
                     shQuote(file.path(R.home("bin"), "Rscript")),
                     paste(shQuote(c(script, args)), collapse = " "))
  printed <- suppressWarnings(system2(bash, c("-c", shQuote(command)), stdout = TRUE,
                                      stderr = TRUE))
  testthat::expect_null(attr(printed, "status"), info = paste(printed, collapse = "\n"))
  printed
}
