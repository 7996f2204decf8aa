# The report page: the template in inst/report (HTML with the style sheet
# and script it names), plotly.js compressed and base64-encoded, and the
# data as inline JSON. plotly.js alone is 2.3 MB; compressed it is 0.9 MB,
# which leaves room for ten samples' data in a page of under 3 MB.

# The files of a page, read once per session (compressing plotly.js takes
# a tenth of a second).
report_asset_cache <- new.env(parent = emptyenv())

report_assets <- function() {
  plotly <- plotly_js_path()
  key <- paste(plotly, file.mtime(plotly))
  if (!identical(report_asset_cache$key, key)) {
    folder <- system.file("report", package = "tolp")
    # Byte for byte, as the program reads them (cli/report_page.cpp).
    read_text <- function(name) {
      path <- file.path(folder, name)
      text <- readChar(path, file.size(path), useBytes = TRUE)
      Encoding(text) <- "UTF-8"
      text
    }
    script <- readBin(plotly, "raw", file.size(plotly))
    report_asset_cache$assets <- list(
      template = read_text("report.html"), css = read_text("report.css"),
      js = read_text("report.js"),
      plotly = gsub("\n", "", jsonlite::base64_enc(memCompress(script, "gzip")), fixed = TRUE))
    report_asset_cache$key <- key
  }
  report_asset_cache$assets
}

# plotly.js of the plotly R package (Debian's r-cran-plotly).
plotly_js_path <- function(folder = system.file(package = "plotly")) {
  path <- file.path(folder, "htmlwidgets", "lib", "plotlyjs", "plotly-latest.min.js")
  if (!nzchar(folder) || !file.exists(path)) {
    stop_argument(paste("tolp_report() draws its figures with plotly.js from the plotly",
                        "package, which is not installed: install it (Debian: r-cran-plotly,",
                        "or install.packages(\"plotly\"))"))
  }
  path
}

# The page's text: each {{name}} of the template replaced by its part.
report_page <- function(title, data, assets) {
  # "<" written as \u003c keeps the JSON inside its <script> element
  # whatever the sample names hold.
  json <- gsub("<", "\\u003c", json_text(data), fixed = TRUE)
  parts <- list(title = htmltools::htmlEscape(title), css = assets$css, js = assets$js,
                plotly = assets$plotly, data = json)
  fill_template(assets$template, parts)
}

fill_template <- function(template, parts) {
  pieces <- strsplit(template, "{{", fixed = TRUE)[[1]]
  filled <- vapply(pieces[-1], function(piece) {
    name <- regmatches(piece, regexpr("^[a-z]+", piece))
    if (length(name) == 0L || is.null(parts[[name]]) ||
        substr(piece, nchar(name) + 1L, nchar(name) + 2L) != "}}") {
      stop("the report template has an unknown part {{", substr(piece, 1L, 20L))
    }
    paste0(parts[[name]], substring(piece, nchar(name) + 3L))
  }, "")
  paste(c(pieces[1], filled), collapse = "")
}
