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
                                  "overrepresented_sequences_", "adapter_content_",
                                  "per_sequence_quality_", "per_sequence_gc_",
                                  "per_tile_quality_"), 2),
                            rep(c("R1", "R2"), each = 7))))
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

test_that("modules are flagged by FastQC's limits", {
  # The per-sequence quality is judged where the summary has its table.
  flags <- function(reads) {
    qc <- tolp_summary(write_fastq(reads), detail = TRUE)
    modules <- tolp_qc_flags(qc)
    judged <- !is.null(qc$per_sequence_quality_R1) |
      modules$module != "Per sequence quality scores"
    stats::setNames(modules$status, modules$module)[judged]
  }
  expect_flags <- function(reads, expected) {
    found <- flags(reads)
    expected <- expected[names(expected) %in% names(found)]
    expect_identical(found[names(expected)], expected)
  }
  # Quality byte and N share against the quality, N and base content flags:
  # "9" scores 24, below the median's warn limit of 25; "+" scores 10.
  expect_flags(uniform_reads(q = "I"), c(`Per base sequence quality` = "pass",
                                         `Per base N content` = "pass"))
  expect_flags(uniform_reads(q = "9"), c(`Per base sequence quality` = "warn",
                                         `Per sequence quality scores` = "warn"))
  expect_flags(uniform_reads(q = "+"), c(`Per base sequence quality` = "fail",
                                         `Per sequence quality scores` = "fail"))
  expect_flags(uniform_reads(n_reads = 2L), c(`Per base N content` = "warn",
                                              `Per base sequence content` = "fail"))
  expect_flags(uniform_reads(n_reads = 5L), c(`Per base N content` = "fail"))
  expect_flags(reads_of(c("GGGGCCCC", "GCGCGC"), c("IIIIIIII", "IIIIII")),
               c(`Sequence Length Distribution` = "warn"))
  expect_true("Per base sequence quality" %in% names(flags(uniform_reads())))
  empty <- tolp_qc_flags(tolp_summary(write_fastq(make_reads(0))))
  expect_identical(unique(empty$status), "no data")
})

report_text <- function(path) {
  paste(readLines(path, warn = FALSE, encoding = "UTF-8"), collapse = "\n")
}

# The JSON object a page draws from.
report_json <- function(text) {
  pattern <- "(?s)<script id=\"tolp-data\" type=\"application/json\">.*?</script>"
  json <- regmatches(text, regexpr(pattern, text, perl = TRUE))
  expect_length(json, 1L)
  json <- sub("^<script[^>]*>", "", sub("</script>$", "", json))
  jsonlite::fromJSON(json, simplifyVector = FALSE)
}

expect_self_contained <- function(text) {
  expect_false(grepl("https?://", text))
  expect_false(grepl("<link\\b|\\bsrc=|\\bhref=", text))
  # plotly.js is inside, deflated and base64-encoded.
  pattern <- "<script id=\"plotly-deflate\"[^>]*>[A-Za-z0-9+/=]+</script>"
  packed <- regmatches(text, regexpr(pattern, text, perl = TRUE))
  expect_length(packed, 1L)
  script <- memDecompress(jsonlite::base64_dec(gsub("<[^>]*>", "", packed)), "gzip")
  expect_match(rawToChar(utils::head(script, 200)), "plotly.js v", fixed = TRUE)
}

sample_names <- function(data) vapply(data$samples, function(s) s$name, "")

test_that("a report of one sample holds its data, script and plotly.js inline", {
  dir <- local_dir()
  path <- file.path(dir, "qc.html")
  expect_invisible(result <- tolp_report(list(`pair <A>` = c(sample_r1(), sample_r2())), path,
                                         title = "Run <7>", max_reads = 1500))
  expect_identical(result, path)
  expect_identical(list.files(dir), "qc.html")
  text <- report_text(path)
  expect_self_contained(text)
  expect_match(text, "<title>Run &lt;7&gt;</title>", fixed = TRUE)
  # The style sheet arrives unescaped, quotes included.
  expect_match(text, "font-family: 'DejaVu Sans'", fixed = TRUE)
  data <- report_json(text)
  expect_identical(data$title, "Run <7>")
  expect_identical(data$tolp_version, as.character(utils::packageVersion("tolp")))
  sample <- data$samples[[1]]
  expect_identical(sample$name, "pair <A>")
  expect_identical(unlist(sample$files), c(sample_r1(), sample_r2()))
  expect_identical(sample$encoding, "Phred+33")
  expect_identical(sample$max_reads, 1500L)
  expect_identical(names(sample$ends), c("R1", "R2"))
  r1 <- sample$ends$R1
  expect_identical(r1$basic_stats$total_sequences, 1500L)
  for (table in c("per_base_quality", "per_base_content", "length_distribution",
                  "avg_read_quality", "per_base_quality_quantiles", "duplication_levels",
                  "adapter_content", "overrepresented_sequences")) {
    expect_true(table %in% names(r1), info = table)
  }
  # Columns, not rows; bases and adapters one column each by position.
  expect_length(r1$per_base_quality$position, 150L)
  expect_setequal(names(r1$per_base_content$values), c("A", "C", "G", "T", "N"))
  expect_length(r1$per_base_content$values$G, 150L)
  expect_true("Illumina Universal Adapter" %in% names(r1$adapter_content$values))
  # One-row tables stay arrays.
  expect_identical(r1$length_distribution, list(length = list(150L), count = list(1500L)))
  # Display values keep 4 significant digits; counts stay exact.
  means <- unlist(r1$per_base_quality$mean_q)
  expect_equal(means, signif(means, 4))
  expect_false(all(means == round(means)))
  expect_true(length(sample$insert_size$insert_size) > 10L)
  pairs <- tolp_summary(c(sample_r1(), sample_r2()), max_reads = 1500)$insert_size
  expect_equal(sum(unlist(sample$insert_size$count)), sum(pairs$count))
  # One flag per end and module, graded by the limits listed on the page.
  flags <- sample$flags
  expect_identical(unlist(flags$end), rep(c("R1", "R2"), each = length(flags$end) / 2))
  expect_true("Per base sequence quality" %in% unlist(flags$module))
  expect_true(all(unlist(flags$status) %in% c("pass", "warn", "fail", "no data")))
  expect_true(all(unlist(flags$module) %in% unlist(data$limits$module)))
  # Single reads: no insert sizes; a summary brings no file names.
  single <- report_json(report_text(tolp_report(tolp_summary(sample_r1()),
                                                file.path(dir, "r1.html"))))
  expect_identical(sample_names(single), "tolp quality report")
  expect_identical(names(single$samples[[1]]$ends), "R1")
  expect_null(single$samples[[1]]$insert_size)
  expect_null(single$samples[[1]]$files)
  expect_false("duplication_levels" %in% names(single$samples[[1]]$ends$R1))
})

test_that("a report of several samples lists them in one table of rows", {
  dir <- local_dir()
  qc <- sample_qc()
  first <- tolp_summary(sample_r1(), max_reads = 50)
  text <- report_text(tolp_report(list(before = qc, after = first, qc),
                                  file.path(dir, "three.html")))
  expect_self_contained(text)
  data <- report_json(text)
  expect_identical(sample_names(data), c("before", "after", "sample 3"))
  reads <- vapply(data$samples, function(s) s$ends$R1$basic_stats$total_sequences, 1L)
  expect_identical(reads, c(2000L, 50L, 2000L))
  # Names that look like markup stay inside the data.
  text <- report_text(tolp_report(list(`</script><b>x` = first), file.path(dir, "markup.html")))
  expect_identical(sample_names(report_json(text)), "</script><b>x")
  expect_false(grepl("</script><b>", text, fixed = TRUE))
})

# Ten pairs at 200 to 2000 reads each, summarised with the detail.
ten_samples <- function() {
  stats::setNames(lapply(1:10, function(i) sample_qc(max_reads = 200 * i)),
                  sprintf("sample_%02d", 1:10))
}

test_that("a page of ten detailed pairs stays under 3 MB", {
  path <- tolp_report(ten_samples(), file.path(local_dir(), "ten.html"))
  expect_lt(file.size(path), 3e6)
  expect_length(report_json(report_text(path))$samples, 10L)
})

test_that("tables of the detail that a summary has are drawn, others are left out", {
  qc <- tolp_summary(sample_r1(), detail = TRUE)
  # Tile 1102 has no bases at position 3.
  qc$per_tile_quality_R1 <- data.frame(tile = c(rep("1101", 3), "1102", "1102"),
                                       position = c(1:3, 1:2),
                                       deviation = c(0.5, -0.25, 1 / 3, -0.5, 0.25))
  qc$per_sequence_quality_R1 <- NULL
  data <- report_json(report_text(tolp_report(qc, file.path(local_dir(), "tiles.html"))))
  r1 <- data$samples[[1]]$ends$R1
  # The tiles as a matrix: one row of deviations per tile, null where none.
  expect_identical(r1$per_tile_quality$tile, list("1101", "1102"))
  expect_identical(r1$per_tile_quality$position, list(1L, 2L, 3L))
  expect_identical(r1$per_tile_quality$deviation,
                   list(list(0.5, -0.25, 0.33), list(-0.5, 0.25, NULL)))
  expect_length(r1$per_sequence_gc$theoretical, 101L)
  expect_false("per_sequence_quality" %in% names(r1))
})

test_that("an empty input and a preprocessing result give readable reports", {
  dir <- local_dir()
  empty <- tolp_summary(write_fastq(make_reads(0)), detail = TRUE)
  text <- report_text(tolp_report(empty, file.path(dir, "empty.html")))
  expect_self_contained(text)
  sample <- report_json(text)$samples[[1]]
  expect_identical(sample$ends$R1$basic_stats$total_sequences, 0L)
  expect_identical(unique(unlist(sample$flags$status)), "no data")
  input <- write_fastq(uniform_reads())
  run <- tolp_preprocess(input, file.path(dir, "out.fastq"))
  text <- report_text(tolp_report(list(raw = tolp_summary(input), trimmed = run),
                                  file.path(dir, "pp.html")))
  expect_self_contained(text)
  data <- report_json(text)
  expect_identical(vapply(data$preprocess, function(r) r$name, ""), "trimmed")
  expect_identical(data$preprocess[[1]]$counts$records_in, 20L)
  # Reads of 12 bases are shorter than the default minimum length.
  expect_identical(data$preprocess[[1]]$mates$reads_in, list(20L))
  expect_identical(data$preprocess[[1]]$counts$too_short, 20L)
  expect_identical(data$preprocess[[1]]$settings$min_length, "15")
  # Its inputs and outputs are summarised as two more samples, overlaid on request.
  expect_identical(sample_names(data), c("raw", "trimmed: before", "trimmed: after"))
  stages <- data$samples[2:3]
  expect_identical(vapply(stages, function(s) s$stage, ""), c("before", "after"))
  expect_identical(vapply(stages, function(s) s$group, ""), c("trimmed", "trimmed"))
  expect_identical(unlist(stages[[2]]$files), file.path(dir, "out.fastq"))
  expect_true("duplication_levels" %in% names(stages[[2]]$ends$R1))
  # Once its files are gone, only the counts are left.
  unlink(file.path(dir, "out.fastq"))
  data <- report_json(report_text(tolp_report(run, file.path(dir, "gone.html"))))
  expect_length(data$samples, 0L)
  expect_length(data$preprocess, 1L)
})

test_that("tolp_report refuses what it cannot show", {
  qc <- tolp_summary(write_fastq(uniform_reads()))
  message <- paste("`x` must be a tolp_summary, a tolp_preprocess result, the paths of a",
                   "sample's FASTQ files or a list of them")
  for (x in list(NULL, list(), list(a = qc, b = 1), data.frame(a = 1), c("a", "b", "c"),
                 NA_character_, list(a = character()))) {
    expect_tolp_error(tolp_report(x, tempfile()), message)
  }
  expect_tolp_error(tolp_report(qc, c("a", "b")), "`file` must be one path")
  expect_tolp_error(tolp_report(qc, tempfile(), title = 1), "`title` must be one string or NULL")
  expect_tolp_error(tolp_report(qc, tempfile(), limits = "strict"),
                    paste("`limits` must be a data frame as tolp_qc_limits() returns: character",
                          "`name`, numeric `warn` and `fail`, TRUE or FALSE `ignore`"))
  expect_tolp_error(tolp_report(sample_r1(), tempfile(), max_reads = 0),
                    "`max_reads` must be a whole number >= 1")
  # A FASTQ file the report reads may not become the page.
  input <- write_fastq(uniform_reads())
  expect_tolp_error(tolp_report(list(a = input), input),
                    paste("output path is also an input:", input))
  expect_identical(readLines(input, n = 1L), "@r1")
})

test_that("without plotly.js the report says which package to install", {
  expect_error(tolp:::plotly_js_path(folder = ""), "Debian: r-cran-plotly", fixed = TRUE,
               class = "tolp_argument_error")
  expect_error(tolp:::plotly_js_path(folder = local_dir()), "not installed", fixed = TRUE)
})

# What Chromium shows of `path`: the DOM after the scripts ran, and the
# console messages it logged.
chromium_page <- function(path, screenshot = NULL) {
  log <- tempfile()
  url <- paste0("file://", normalizePath(path))
  flags <- c("--headless", "--disable-gpu", "--no-sandbox", "--virtual-time-budget=10000")
  dom <- system2("chromium", c(flags, "--enable-logging=stderr", "--v=0", "--dump-dom", url),
                 stdout = TRUE, stderr = log)
  if (!is.null(screenshot)) {
    system2("chromium", c(flags, paste0("--screenshot=", screenshot), "--window-size=1400,3000",
                          url), stdout = FALSE, stderr = FALSE)
  }
  list(dom = paste(dom, collapse = "\n"),
       console = grep("CONSOLE", readLines(log, warn = FALSE), value = TRUE))
}

# The plot elements of a page's DOM, each with what plotly drew into it.
drawn_plots <- function(dom) {
  starts <- gregexpr("<div class=\"plot[^\"]*\" id=\"plot-", dom)[[1]]
  if (starts[1] < 0) return(character())
  ends <- c(starts[-1], nchar(dom))
  stats::setNames(substring(dom, starts, ends - 1L),
                  regmatches(dom, gregexpr("(?<=id=\"plot-)[a-z_]+", dom, perl = TRUE))[[1]])
}

test_that("Chromium draws every figure of the report without a console error", {
  skip_if(Sys.which("chromium") == "")
  dir <- local_dir()
  # The check itself sees an error in a page that has one.
  broken <- file.path(dir, "broken.html")
  writeLines("<html><body><script>missing_function();</script></body></html>", broken)
  expect_match(chromium_page(broken)$console, "missing_function", all = FALSE)
  input <- write_fastq(uniform_reads())
  run <- tolp_preprocess(input, file.path(dir, "out.fastq"))
  shots <- Sys.getenv("TOLP_REPORT_SCREENSHOTS")
  pages <- list(
    one = list(x = list(pair = c(sample_r1(), sample_r2())),
               figures = c("quality", "content", "n_content", "gc", "read_quality", "length",
                           "duplication", "adapters", "insert_size", "tiles"),
               shows = c("</span>pair</td>", "sample_R2.fastq.gz", "Phred+33")),
    ten = list(x = ten_samples(), figures = c("quality", "insert_size"),
               shows = c("</span>sample_10</td>", "R1: the 20 most frequent of 200")),
    empty = list(x = tolp_summary(write_fastq(make_reads(0)), detail = TRUE),
                 figures = c("quality", "duplication", "adapters"),
                 shows = "No data for the chosen samples"),
    preprocess = list(x = run, figures = c("quality", "duplication"),
                      shows = c("Overlay before and after", "records_in")))
  for (name in names(pages)) {
    path <- tolp_report(pages[[name]]$x, file.path(dir, paste0(name, ".html")))
    page <- chromium_page(path, if (nzchar(shots)) file.path(shots, paste0(name, ".png")))
    expect_identical(page$console, character(), info = name)
    expect_true(grepl("<body data-drawn=\"yes\">", page$dom, fixed = TRUE), info = name)
    plots <- drawn_plots(page$dom)
    expect_true(all(pages[[name]]$figures %in% names(plots)), info = name)
    # plotly's SVG is inside every figure.
    expect_true(all(grepl("class=\"main-svg\"", plots, fixed = TRUE)), info = name)
    expect_false(grepl("<p class=\"error\">", page$dom, fixed = TRUE), info = name)
    for (text in pages[[name]]$shows) {
      expect_true(grepl(text, page$dom, fixed = TRUE), info = paste(name, text))
    }
  }
})
