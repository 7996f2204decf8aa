# Per-position detail, ggplot2 figures and the self-contained HTML report.

reads_of <- function(sequence, quality) {
  data.frame(name = paste0("r", seq_along(sequence)), sequence = sequence, quality = quality,
             stringsAsFactors = FALSE)
}

# Reads of `length` bases, all with quality byte `q` and N at the first
# `n_reads` reads' every base.
uniform_reads <- function(n = 20L, length = 12L, q = "I", n_reads = 0L) {
  sequence <- rep(strrep("ACGT", length / 4), n)
  sequence[seq_len(n_reads)] <- strrep("N", length)
  reads_of(sequence, rep(strrep(q, length), n))
}

sample_qc <- function(...) tolp_summary(c(sample_r1(), sample_r2()), detail = TRUE, ...)

test_that("quantiles per position follow the scores of the reads that reach it", {
  # Position 1: scores 0..9; position 2: only the five longer reads.
  qualities <- vapply(0:9, function(s) {
    rawToChar(as.raw(c(33 + s, if (s >= 5) 33 + 40)))
  }, "")
  sequences <- ifelse(0:9 >= 5, "AN", "N")
  input <- write_fastq(reads_of(sequences, qualities))
  detail <- tolp_summary_detail(input)
  expect_identical(names(detail), "R1")
  expect_identical(detail$R1, data.frame(position = 1:2, q10 = c(0L, 40L), q25 = c(2L, 40L),
                                         q50 = c(4L, 40L), q75 = c(7L, 40L),
                                         q90 = c(8L, 40L), n_fraction = c(0.5, 1)))
  # Phred+64 reads the same bytes 31 lower, with negative scores counted as 0.
  expect_identical(tolp_summary_detail(input, phred33 = FALSE)$R1$q90, c(0L, 9L))
  expect_identical(tolp_summary_detail(input, max_reads = 5)$R1$q50, 2L)
})

test_that("the detail of the sample pair agrees with the summary and across threads", {
  old <- tolp_options(blocksize = 113)
  on.exit(do.call(tolp_options, old))
  one <- tolp_summary_detail(c(sample_r1(), sample_r2()), threads = 1)
  expect_identical(tolp_summary_detail(c(sample_r1(), sample_r2()), threads = 8), one)
  expect_identical(tolp_summary_detail(sample_r1(), threads = 4), one["R1"])
  plain <- tolp_summary(c(sample_r1(), sample_r2()), threads = 2)
  for (end in c("R1", "R2")) {
    rows <- one[[end]]
    expect_identical(rows$position, 1:150)
    expect_true(all(rows$q10 <= rows$q25 & rows$q25 <= rows$q50 & rows$q50 <= rows$q75 &
                    rows$q75 <= rows$q90))
    content <- plain[[paste0("per_base_content_", end)]]
    n_rows <- content[content$base == "N", ]
    expected <- numeric(150)
    expected[n_rows$position] <- n_rows$fraction
    expect_equal(rows$n_fraction, expected)
  }
  # detail = TRUE adds the tables and leaves every other element as it was.
  detailed <- tolp_summary(c(sample_r1(), sample_r2()), threads = 2, detail = TRUE)
  expect_identical(unclass(detailed)[names(plain)], unclass(plain))
  expect_identical(setdiff(names(detailed), names(plain)),
                   c("per_base_quality_quantiles_R1", "per_base_quality_quantiles_R2",
                     paste0(rep(c("duplication_levels_", "duplication_totals_",
                                  "overrepresented_sequences_", "adapter_content_"), 2),
                            rep(c("R1", "R2"), each = 4))))
  expect_identical(detailed$per_base_quality_quantiles_R2, one$R2)
})

test_that("the detail refuses what the summary refuses", {
  expect_tolp_error(tolp_summary_detail(c("a", "b", "c")), "`input` must hold one or two paths")
  expect_tolp_error(tolp_summary_detail("a", max_reads = 0),
                    "`max_reads` must be a whole number >= 1")
  expect_tolp_error(tolp_summary_detail("a", phred33 = NA), "`phred33` must be TRUE or FALSE")
  expect_tolp_error(tolp_summary("a", detail = "yes"), "`detail` must be TRUE or FALSE")
  expect_tolp_error(.Call(tolp:::`_tolp_rcpp_tolp_summary_detail`, character(), TRUE, 0, 1L),
                    "input must contain 1 or 2 fastq files")
})

layer_geoms <- function(plot) vapply(plot$layers, function(l) class(l$geom)[1], "")

test_that("autoplot draws each module with the sample in its title", {
  qc <- sample_qc()
  for (which in c("quality", "content", "length", "mean_quality", "insert_size", "n_content",
                  "duplication", "overrepresented", "adapter_content")) {
    plot <- ggplot2::autoplot(qc, which, sample = "pair A")
    expect_s3_class(plot, "ggplot")
    expect_match(plot$labels$title, "^pair A: ", info = which)
    expect_no_error(ggplot2::ggplot_build(plot))
  }
  expect_match(ggplot2::autoplot(qc)$labels$title, "^qc: quality per position$")
  expect_error(ggplot2::autoplot(qc, "gc"), "should be one of")

  quality <- ggplot2::ggplot_build(ggplot2::autoplot(qc, "quality"))
  expect_true("GeomBoxplot" %in% layer_geoms(ggplot2::autoplot(qc, "quality")))
  expect_identical(as.character(quality$layout$layout$end), c("R1", "R2"))
  # Without quantiles the quality figure still draws the mean.
  plain <- ggplot2::autoplot(tolp_summary(sample_r1()), "quality")
  expect_false("GeomBoxplot" %in% layer_geoms(plain))
  expect_true("GeomLine" %in% layer_geoms(plain))

  content <- ggplot2::ggplot_build(ggplot2::autoplot(qc, "content"))
  colours <- unique(content$data[[1]][c("colour", "group")])
  expect_identical(nrow(colours), 5L)
  expect_identical(length(unique(colours$colour)), 5L)
  expect_identical(nrow(content$layout$layout), 2L)
})

test_that("autoplot says when a module has nothing to draw", {
  empty <- tolp_summary(write_fastq(make_reads(0)), detail = TRUE)
  single <- tolp_summary(write_fastq(uniform_reads()))
  detailed <- tolp_summary(write_fastq(uniform_reads(n = 5L)), detail = TRUE)
  no_detail <- "no sequence figures: summarise with detail = TRUE"
  cases <- list(list(empty, "quality", "no reads"), list(empty, "content", "no reads"),
                list(empty, "length", "no reads"), list(empty, "n_content", "no reads"),
                list(single, "insert_size", "single reads: no insert sizes"),
                list(empty, "duplication", "no reads"), list(empty, "adapter_content", "no reads"),
                list(empty, "overrepresented", "no over-represented sequences"),
                list(single, "duplication", no_detail), list(single, "overrepresented", no_detail),
                list(single, "adapter_content", no_detail))
  for (case in cases) {
    plot <- ggplot2::autoplot(case[[1]], case[[2]], sample = "s")
    built <- ggplot2::ggplot_build(plot)
    expect_identical(built$data[[1]]$label, case[[3]], info = case[[2]])
  }
})

test_that("modules are flagged by their stated limits", {
  flags <- function(reads) {
    modules <- tolp:::qc_modules(tolp_summary(write_fastq(reads), detail = TRUE))
    stats::setNames(modules$status, modules$module)
  }
  # Quality byte and N share against the quality, N and base content flags.
  cases <- list(
    list(uniform_reads(q = "I"), c(`Quality per position` = "pass", `N content` = "pass")),
    list(uniform_reads(q = "9"), c(`Quality per position` = "warn",
                                   `Mean quality of reads` = "warn")),
    list(uniform_reads(q = "+"), c(`Quality per position` = "fail",
                                   `Mean quality of reads` = "fail")),
    list(uniform_reads(n_reads = 2L), c(`N content` = "warn", `Base content` = "fail")),
    list(uniform_reads(n_reads = 5L), c(`N content` = "fail")),
    list(reads_of(c("GGGGCCCC", "GCGCGC"), c("IIIIIIII", "IIIIII")),
         c(`GC content` = "fail", `Read lengths` = "warn")))
  for (case in cases) {
    expect_identical(flags(case[[1]])[names(case[[2]])], case[[2]])
  }
  empty <- tolp:::qc_modules(tolp_summary(write_fastq(make_reads(0))))
  expect_identical(unique(empty$status), "no data")
})

report_text <- function(path) paste(readLines(path, warn = FALSE), collapse = "\n")

expect_self_contained <- function(text) {
  expect_false(grepl("https?://", text))
  expect_false(grepl("<(link|script)\\b", text))
  sources <- regmatches(text, gregexpr("src=\"[^\"]{0,30}", text))[[1]]
  expect_true(all(startsWith(sources, "src=\"data:image/png;base64,")))
}

test_that("a report of one sample holds its tables, flags and figures inline", {
  dir <- local_dir()
  path <- file.path(dir, "qc.html")
  expect_invisible(result <- tolp_report(sample_qc(), path, title = "Run 7"))
  expect_identical(result, path)
  expect_true(file.exists(path))
  expect_identical(list.files(dir), "qc.html")
  text <- report_text(path)
  expect_self_contained(text)
  expect_match(text, "<title>Run 7</title>", fixed = TRUE)
  # The style sheet arrives unescaped, quotes included.
  expect_match(text, "font-family: 'DejaVu Sans'", fixed = TRUE)
  # Eight figures for pairs with the detail, each one a decodable PNG.
  images <- regmatches(text, gregexpr("data:image/png;base64,[A-Za-z0-9+/=]+", text))[[1]]
  expect_length(images, 8L)
  png_bytes <- jsonlite::base64_dec(sub("^data:image/png;base64,", "", images[1]))
  expect_identical(png_bytes[2:4], charToRaw("PNG"))
  for (text_shown in c("Quality per position", "below 28", "outside 20-80", "above 5",
                       "status warn", "status fail", "status pass", "median insert size")) {
    expect_match(text, text_shown, fixed = TRUE, info = text_shown)
  }
  expect_false(grepl("Samples side by side", text))
  single <- report_text(tolp_report(tolp_summary(sample_r1()), file.path(dir, "r1.html")))
  images <- regmatches(single, gregexpr("data:image/png;base64,", single))[[1]]
  expect_length(images, 5L)
  expect_match(single, "<title>tolp quality report</title>", fixed = TRUE)
})

test_that("a report of several samples compares them side by side", {
  dir <- local_dir()
  qc <- sample_qc()
  first <- tolp_summary(sample_r1(), max_reads = 50)
  text <- report_text(tolp_report(list(before = qc, after = first, qc),
                                  file.path(dir, "two.html")))
  expect_self_contained(text)
  expect_match(text, "Samples side by side", fixed = TRUE)
  for (label in c("before R1", "before R2", "after R1", "sample 3 R1",
                  "<h2>before</h2>", "<h2>after</h2>", "<h2>sample 3</h2>",
                  "before: quality per position", "after: read lengths")) {
    expect_match(text, label, fixed = TRUE, info = label)
  }
  # The reads row shows each sample's count in its own column.
  expect_match(text, "<td class=\"label\">reads</td>\\s*<td>2,000</td>\\s*<td>2,000</td>\\s*<td>50</td>")
})

test_that("an empty input and a preprocessing result give readable reports", {
  dir <- local_dir()
  empty <- tolp_summary(write_fastq(make_reads(0)), detail = TRUE)
  text <- report_text(tolp_report(empty, file.path(dir, "empty.html")))
  expect_self_contained(text)
  expect_match(text, "no data", fixed = TRUE)
  input <- write_fastq(uniform_reads())
  run <- tolp_preprocess(input, file.path(dir, "out.fastq"))
  text <- report_text(tolp_report(list(raw = tolp_summary(input), trimmed = run),
                                  file.path(dir, "pp.html")))
  expect_self_contained(text)
  expect_match(text, "<h2>trimmed</h2>", fixed = TRUE)
  expect_match(text, "records_in", fixed = TRUE)
  expect_match(text, "Preprocessing results are shown in their own sections", fixed = TRUE)
  # Its inputs and outputs are summarised before and after, with figures.
  for (section in c("trimmed before", "trimmed after"))
    expect_match(text, paste0("<h2>", section, "</h2>"), fixed = TRUE)
  expect_gte(lengths(regmatches(text, gregexpr("<img ", text))), 10)
  # Once its files are gone, only the counts are left.
  unlink(file.path(dir, "out.fastq"))
  text <- report_text(tolp_report(run, file.path(dir, "gone.html")))
  expect_false(grepl("after</h2>", text, fixed = TRUE))
})

test_that("tolp_report refuses what it cannot show", {
  qc <- tolp_summary(write_fastq(uniform_reads()))
  message <- "`x` must be a tolp_summary, a tolp_preprocess result or a list of them"
  for (x in list(NULL, list(), list(a = qc, b = 1), data.frame(a = 1))) {
    expect_tolp_error(tolp_report(x, tempfile()), message)
  }
  expect_tolp_error(tolp_report(qc, c("a", "b")), "`file` must be one path")
  expect_tolp_error(tolp_report(qc, tempfile(), title = 1), "`title` must be one string or NULL")
})

# Console messages Chromium logs while it loads `path`.
chromium_console <- function(path) {
  log <- tempfile()
  dom <- system2("chromium", c("--headless", "--disable-gpu", "--no-sandbox",
                               "--enable-logging=stderr", "--v=0", "--dump-dom",
                               paste0("file://", normalizePath(path))),
                 stdout = TRUE, stderr = log)
  list(dom = paste(dom, collapse = "\n"),
       console = grep("CONSOLE", readLines(log, warn = FALSE), value = TRUE))
}

test_that("Chromium opens the report without a console error", {
  skip_if(Sys.which("chromium") == "")
  dir <- local_dir()
  # The check itself sees an error in a page that has one.
  broken <- file.path(dir, "broken.html")
  writeLines("<html><body><script>missing_function();</script></body></html>", broken)
  expect_match(chromium_console(broken)$console, "missing_function", all = FALSE)
  page <- chromium_console(tolp_report(list(a = sample_qc(), b = tolp_summary(sample_r2())),
                                       file.path(dir, "qc.html")))
  expect_identical(page$console, character())
  expect_match(page$dom, "<h2>b</h2>", fixed = TRUE)
  for (module in c("Sequence duplication", "Over-represented sequences", "Adapter content"))
    expect_match(page$dom, module, fixed = TRUE, info = module)
  expect_length(regmatches(page$dom, gregexpr("<img ", page$dom))[[1]], 13L)
})
