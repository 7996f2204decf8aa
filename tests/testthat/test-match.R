no_match <- 2147483647L

align_call <- function(query, target, max_distance, wildcard, boundary, metric) {
  .Call(tolp:::`_tolp_rcpp_tolp_align`, query, target, max_distance, wildcard, boundary, metric)
}

expect_rows <- function(frame, start, end, distance) {
  expect_identical(frame, data.frame(start = as.integer(start), end = as.integer(end),
                                     distance = as.integer(distance)))
}

test_that("Hamming alignment finds the query at the chosen boundary", {
  cases <- list(
    list("ACG", "TTACGTT", 0, "contains", c(2, 4, 0)),
    list("ACG", "TTACGTT", 0, "starts", c(0, 0, no_match)),
    list("ACGT", "ACGA", 1, "global", c(0, 3, 1)),
    list("ACGT", "AGT", .Machine$integer.max, "global", c(0, 0, no_match)),
    list("AAA", "CAACAAC", 1, "contains", c(0, 2, 1)),
    list("CGT", "ACGTCGT", 0, "contains", c(1, 3, 0)),
    list("", "ACGT", 0, "starts", c(0, 0, 0))
  )
  for (case in cases) {
    expected <- case[[5]]
    expect_rows(tolp_align(case[[1]], case[[2]], case[[3]], boundary = case[[4]]),
                expected[1], expected[2], expected[3])
  }
  # Rows come back in element order, "hm" and "hamming" alike.
  both <- align_call(c("ACG", "ACGT", "TT"), c("TTACGTT", "ACGA", "TTT"), 1L, "", "contains", "hm")
  expect_rows(both, c(2, 0, 0), c(4, 3, 1), c(0, 1, 0))
})

test_that("Levenshtein alignment allows insertions and deletions", {
  expect_rows(tolp_align("ACGT", "AGT", 1, distance_metric = "levenshtein"), 0, 2, 1)
  expect_rows(tolp_align("ACGT", "AGT", 0, distance_metric = "lv"), 0, 0, no_match)
  expect_rows(tolp_align("ACGT", "GGACCGTGG", 1, boundary = "contains", distance_metric = "lv"),
              2, 6, 1)
  # No limit at the largest integer.
  expect_rows(tolp_align("ACG", "TTACGTT", .Machine$integer.max, boundary = "starts",
                         distance_metric = "lv"), 0, 4, 2)
  expect_rows(align_call(c("ACG", "ACG"), c("ACGTT", "TTACGTT"), 0L, "", "contains",
                         "levenshtein"), c(0, 2), c(2, 4), c(0, 0))
})

test_that("a wildcard matches any base on either side", {
  for (metric in c("hm", "lv")) {
    expect_rows(tolp_align("ANGT", "ACGT", 0, wildcard = "N", distance_metric = metric), 0, 3, 0)
    expect_rows(tolp_align("ACGT", "ANGT", 0, wildcard = "N", distance_metric = metric), 0, 3, 0)
    expect_rows(tolp_align("ANGT", "ACGT", 0, wildcard = "", distance_metric = metric),
                0, 0, no_match)
  }
  # Only the first byte of the wildcard string counts.
  expect_rows(align_call("ANGT", "ACGT", 0L, "NX", "global", "hm"), 0, 3, 0)
})

test_that("a negative max_distance matches nothing, with every matcher", {
  for (metric in c("hm", "lv")) {
    for (boundary in c("starts", "contains", "global")) {
      expect_rows(align_call(c("ACGT", ""), c("ACGT", ""), -1L, "", boundary, metric),
                  c(0, 0), c(0, 0), c(no_match, no_match))
    }
  }
  expect_rows(tolp_align("A", "A", -5), 0, 0, no_match)
})

test_that("empty vectors give an empty table, NA elements are the text NA", {
  expect_rows(tolp_align(character(), character()), integer(), integer(), integer())
  expect_rows(align_call(NA_character_, "xNAx", 0L, "", "contains", "hm"), 1, 2, 0)
})

test_that("align checks lengths, then boundary, then metric, before matching", {
  expect_tolp_error(align_call(c("A", "C"), c("A", "C", "G"), 0L, "", "prefix", "Hamming"),
                    "`query` and `target` must have the same length")
  expect_tolp_error(align_call("A", "A", 0L, "", "prefix", "Hamming"),
                    "`boundary` must be either 'contains', 'starts' or 'global'")
  expect_tolp_error(align_call("A", "A", 0L, "", "global", "Hamming"),
                    "`distance_metric` must be either 'lv' or 'hm'")
  expect_tolp_error(tolp_align(c("A", "C"), "A"),
                    "`query` and `target` must have the same length")
  expect_tolp_error(tolp_align("A", "A", wildcard = "NN"),
                    "`wildcard` must be a single character or \"\"")
  expect_error(tolp_align("A", "A", boundary = "prefix"), "should be one of")
  err <- expect_tolp_error(align_call("A", "A", 0L, "", "global", "x"),
                           "`distance_metric` must be either 'lv' or 'hm'")
  expect_identical(class(err),
                   c("tolp_argument_error", "<not available>", "C++Error", "error", "condition"))
})

test_that("other packages reach the six matchers as C-callables", {
  withr::local_envvar(PKG_CPPFLAGS = paste0("-I", system.file("include", package = "tolp")))
  code <- '
    // [[Rcpp::plugins(cpp17)]]
    #include <Rcpp.h>
    #include <R_ext/Rdynload.h>
    #include <tolp/matchers.h>
    // [[Rcpp::export]]
    Rcpp::IntegerVector call_matcher(std::string name, std::string pattern, std::string text,
                                     int max_distance, std::string wildcard) {
      auto matcher = reinterpret_cast<tolp::Matcher>(R_GetCCallable("tolp", name.c_str()));
      MatchResult m = matcher(pattern, text, max_distance, wildcard.empty() ? 0 : wildcard[0]);
      return Rcpp::IntegerVector::create((int) m.start, (int) m.end, m.distance);
    }'
  env <- new.env()
  Rcpp::sourceCpp(code = code, env = env, cacheDir = local_dir())
  call <- env$call_matcher
  cases <- list(
    list("tolp_hm_starts", "AGG", "ACGTT", 1L, "", c(0L, 2L, 1L)),
    list("tolp_hm_contains", "CGT", "ACGTCGT", 0L, "", c(1L, 3L, 0L)),
    list("tolp_hm_global", "ANGT", "ACGT", 0L, "N", c(0L, 3L, 0L)),
    list("tolp_lv_starts", "ACG", "TTACGTT", .Machine$integer.max, "", c(0L, 4L, 2L)),
    list("tolp_lv_contains", "ACG", "TTACGTT", 0L, "", c(2L, 4L, 0L)),
    list("tolp_lv_global", "ACGT", "AGT", 1L, "", c(0L, 2L, 1L))
  )
  for (case in cases) {
    expect_identical(do.call(call, case[1:5]), case[[6]], info = case[[1]])
    # A negative limit is no match for every matcher.
    expect_identical(call(case[[1]], "ACGT", "ACGT", -1L, ""), c(0L, 0L, no_match),
                     info = case[[1]])
  }
})

test_that("the matching routines sit at their places in the .Call table", {
  published <- c(
    "_tolp_rcpp_tolp_options", "_tolp_rcpp_tolp_downsample", "_tolp_rcpp_tolp_slice",
    "_tolp_rcpp_tolp_convert", "_tolp_rcpp_tolp_run_r", "_tolp_loaded_in_fork_child",
    "_tolp_rcpp_tolp_chunk", "_tolp_rcpp_tolp_concat", "_tolp_rcpp_tolp_count_barcodes",
    "_tolp_rcpp_tolp_demux", "_tolp_rcpp_tolp_quality_filter", "_tolp_rcpp_tolp_merge_pairs",
    "_tolp_rcpp_tolp_trim_adapters", "_tolp_rcpp_tolp_summary", "_tolp_rcpp_tolp_align",
    "_tolp_rcpp_tolp_wait", "_tolp_rcpp_tolp_mem_list", "_tolp_rcpp_tolp_mem_remove",
    "_tolp_tolp_fifo_supported")
  routines <- getDLLRegisteredRoutines("tolp")$.Call
  ours <- c(`_tolp_rcpp_tolp_count_barcodes` = 5L, `_tolp_rcpp_tolp_demux` = 5L,
            `_tolp_rcpp_tolp_trim_adapters` = 6L, `_tolp_rcpp_tolp_align` = 6L)
  expect_true(all(names(ours) %in% names(routines)))
  expect_identical(names(routines)[seq_along(published)], published)
  expect_identical(vapply(routines[names(ours)], function(r) r$numParameters, 1L),
                   ours)
})
