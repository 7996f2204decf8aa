# A user interrupt during a run: the outputs are removed, the warning
# "tolp interrupted" is raised, then R's interrupt reaches the caller.
test_that("an interrupt removes outputs, warns, then interrupts", {
  skip_if_not_installed("processx")
  dir <- local_dir()
  input <- write_fastq(make_reads(5000), file.path(dir, "in.fastq"))
  out <- file.path(dir, "out.fastq")
  started <- file.path(dir, "started")
  script <- file.path(dir, "run.R")
  writeLines(c(
    "library(tolp)",
    "args <- commandArgs(trailingOnly = TRUE)",
    "tolp_options(blocksize = 50)",
    "res <- withCallingHandlers(",
    "  tryCatch({",
    "    file.create(args[3])",
    "    tolp_wait(args[1], args[2], sleep_ms = 2, threads = as.integer(args[4]))",
    "    'finished'",
    "  }, interrupt = function(e) 'interrupted'),",
    "  warning = function(w) {",
    "    cat('WARNING:', conditionMessage(w), '\\n')",
    "    invokeRestart('muffleWarning')",
    "  })",
    "cat('RESULT:', res, '\\n')",
    "cat('OUTPUT EXISTS:', file.exists(args[2]), '\\n')"), script)
  for (threads in c(1L, 4L)) {
    unlink(c(started, out))
    p <- processx::process$new(file.path(R.home("bin"), "Rscript"),
                               c(script, input, out, started, threads),
                               stdout = "|", stderr = "|",
                               env = c("current", R_LIBS = paste(.libPaths(), collapse = ":")))
    deadline <- Sys.time() + 30
    while (!file.exists(started) && p$is_alive() && Sys.time() < deadline) Sys.sleep(0.05)
    Sys.sleep(0.7)
    expect_true(p$is_alive(), info = "the run ended before the interrupt")
    expect_false(file.exists(out))
    expect_length(Sys.glob(paste0(out, ".tolp-incomplete-*")), 1)
    p$interrupt()
    p$wait(30000)
    text <- p$read_all_output()
    expect_match(text, "WARNING: tolp interrupted", fixed = TRUE, info = threads)
    expect_match(text, "RESULT: interrupted", fixed = TRUE, info = threads)
    expect_match(text, "OUTPUT EXISTS: FALSE", fixed = TRUE, info = threads)
    expect_identical(list.files(dir), c("in.fastq", "run.R", "started"))
  }
})
