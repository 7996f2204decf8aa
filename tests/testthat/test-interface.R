# The native interface other code relies on: every .Call routine in its
# published order and arity, the later additions after them, and no lookup
# of unregistered symbols.
test_that("the routine table is complete and in order", {
  expected <- data.frame(
    name = c("_tolp_rcpp_tolp_options", "_tolp_rcpp_tolp_downsample", "_tolp_rcpp_tolp_slice",
             "_tolp_rcpp_tolp_convert", "_tolp_rcpp_tolp_run_r", "_tolp_loaded_in_fork_child",
             "_tolp_rcpp_tolp_chunk", "_tolp_rcpp_tolp_concat", "_tolp_rcpp_tolp_count_barcodes",
             "_tolp_rcpp_tolp_demux", "_tolp_rcpp_tolp_quality_filter",
             "_tolp_rcpp_tolp_merge_pairs", "_tolp_rcpp_tolp_trim_adapters",
             "_tolp_rcpp_tolp_summary", "_tolp_rcpp_tolp_align", "_tolp_rcpp_tolp_wait",
             "_tolp_rcpp_tolp_mem_list", "_tolp_rcpp_tolp_mem_remove", "_tolp_tolp_fifo_supported"),
    args = c(3L, 4L, 5L, 3L, 4L, 1L, 5L, 3L, 5L, 5L, 6L, 9L, 6L, 6L, 6L, 4L, 0L, 1L, 0L),
    stringsAsFactors = FALSE)
  additions <- data.frame(
    name = c("_tolp_rcpp_tolp_quality_filter_counted", "_tolp_rcpp_tolp_demux_counted",
             "_tolp_rcpp_tolp_preprocess", "_tolp_rcpp_tolp_summary_detail",
             "_tolp_rcpp_tolp_summary_detail_sequences", "_tolp_rcpp_tolp_quality_filter_checked",
             "_tolp_rcpp_tolp_demux_checked", "_tolp_rcpp_tolp_merge_pairs_checked",
             "_tolp_rcpp_tolp_summary_checked", "_tolp_rcpp_tolp_preprocess_run",
             "_tolp_rcpp_tolp_check_side_files", "_tolp_rcpp_tolp_write_side_files",
             "_tolp_rcpp_tolp_remove_outputs", "_tolp_rcpp_json_scalars",
             "_tolp_rcpp_tolp_qc_limits", "_tolp_rcpp_tolp_qc_flags",
             "_tolp_rcpp_tolp_detailed_summary", "_tolp_rcpp_tolp_sample_sheet"),
    args = c(6L, 5L, 12L, 4L, 4L, 7L, 6L, 10L, 7L, 5L, 3L, 2L, 1L, 1L, 1L, 2L, 7L, 3L),
    stringsAsFactors = FALSE)
  expected <- rbind(expected, additions)
  routines <- getDLLRegisteredRoutines("tolp")
  calls <- routines$.Call
  actual <- data.frame(name = names(calls),
                       args = vapply(calls, function(r) as.integer(r$numParameters), 1L),
                       stringsAsFactors = FALSE, row.names = NULL)
  expect_identical(actual, expected)
  expect_length(routines$.C, 0)
  expect_length(routines$.Fortran, 0)
  expect_length(routines$.External, 0)
  dll <- getLoadedDLLs()[["tolp"]]
  expect_false(unclass(dll)[["dynamicLookup"]])
})

test_that("R enforces the registered arities before native code runs", {
  expect_error(.Call(tolp:::`_tolp_rcpp_tolp_options`, "blocksize", 0L),
               "Incorrect number of arguments \\(2\\), expecting 3")
  expect_error(.Call(tolp:::`_tolp_rcpp_tolp_mem_list`, 1), "expecting 0")
})
