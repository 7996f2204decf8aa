test_that("options read, set and restore", {
  old <- tolp_options()
  on.exit(do.call(tolp_options, old))
  expect_named(old, c("blocksize", "tolp_compress_level", "zstd_compress_level",
                      "gzip_compress_level", "quality_encoding"))
  prev <- tolp_options(gzip_compress_level = 9)
  expect_identical(prev, list(gzip_compress_level = old$gzip_compress_level))
  expect_identical(tolp_options()$gzip_compress_level, 9L)
})

test_that("option routine keeps its range checks and messages", {
  old <- tolp_options()
  on.exit(do.call(tolp_options, old))
  cases <- list(
    list("blocksize", 0L, "blocksize must be between 1 and 65535"),
    list("blocksize", 65536L, "blocksize must be between 1 and 65535"),
    list("tolp_compress_level", 23L, "tolp_compress_level must be between 1 and 22"),
    list("zstd_compress_level", 0L, "zstd_compress_level must be between 1 and 22"),
    list("gzip_compress_level", 10L, "gzip_compress_level must be between 1 and 9"))
  for (case in cases) {
    expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_options`, case[[1]], case[[2]], TRUE),
                      case[[3]])
  }
  expect_identical(tolp_options()$blocksize, old$blocksize)
  expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_options`, "threads", 1L, FALSE),
                    paste("unknown option, valid options are blocksize, tolp_compress_level,",
                          "zstd_compress_level, gzip_compress_level, quality_encoding"))
  expect_error(tolp_options(blocksize = 1.5), "`blocksize` must be a whole number")
  expect_error(tolp_options(4), "name = value")
})

test_that("small routines answer with the right types", {
  expect_identical(tolp_fifo_supported(), FALSE)
  expect_type(.Call(tolp:::`_tolp_rcpp_tolp_options`, "blocksize", 0L, FALSE), "integer")
  expect_null(.Call(tolp:::`_tolp_loaded_in_fork_child`, TRUE))
  expect_null(.Call(tolp:::`_tolp_loaded_in_fork_child`, FALSE))
})
