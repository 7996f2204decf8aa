# json_text(): the JSON text every R function writes, byte for byte as the
# program writes JSON (its numbers and strings by the engine's formatters).

json_text <- tolp:::json_text

test_that("numbers are the shortest text that reads back, whole ones integers", {
  cases <- list(
    list(0, "0"), list(-0, "0"), list(1L, "1"), list(-42, "-42"),
    list(3e5, "300000"), list(123456789012, "123456789012"),
    list(2^53, "9007199254740992"), list(2^53 + 2, "9007199254740994"),
    list(2^60, "1152921504606846976"), list(1e300, "1e+300"),
    list(0.1, "0.1"), list(1 / 3, "0.3333333333333333"), list(-2.5, "-2.5"),
    list(1e-7, "1e-07"), list(0.1 + 0.2, "0.30000000000000004"),
    list(5e-324, "5e-324"), list(.Machine$double.xmax, "1.7976931348623157e+308"),
    list(NA_real_, "null"), list(NaN, "null"), list(Inf, "null"), list(-Inf, "null"),
    list(NA_integer_, "null"), list(NA, "null"), list(TRUE, "true"), list(FALSE, "false"))
  for (case in cases) {
    expect_identical(json_text(case[[1]]), paste0(case[[2]], "\n"), info = case[[2]])
  }
  # Every text reads back as the very same double.
  set.seed(3)
  x <- c(runif(500) * 10^sample(-300:300, 500, replace = TRUE), -exp(rnorm(500, sd = 50)))
  back <- as.numeric(strsplit(sub("^\\[(.*)\\]\n$", "\\1", json_text(x)), ", ")[[1]])
  expect_identical(back, x)
})

test_that("strings are escaped as the program escapes them", {
  cases <- list(
    list("a/b", "\"a/b\""),
    list("say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""),
    list("tab\there\nline\r\b\f", "\"tab\\there\\nline\\r\\b\\f\""),
    list("\001\037\177", "\"\\u0001\\u001f\177\""),
    list("caf\u00e9 \u20ac", "\"caf\u00e9 \u20ac\""),
    list(iconv("caf\u00e9", "UTF-8", "latin1"), "\"caf\u00e9\""),  # written as UTF-8
    list(NA_character_, "null"),
    list(factor("level"), "\"level\""))
  for (case in cases) {
    got <- json_text(case[[1]])
    expect_identical(charToRaw(enc2utf8(got)), charToRaw(enc2utf8(paste0(case[[2]], "\n"))),
                     info = case[[2]])
  }
  bad <- rawToChar(as.raw(c(0x61, 0x80, 0x7a)))
  expect_identical(json_text(bad), "\"a\\ufffdz\"\n")
})

test_that("values map as jsonlite maps them, in the program's layout", {
  content <- list(
    scalar = 1, boxed = I("x"), vector = c(a = 1, b = 2.5), none = NULL, empty = list(),
    empty_object = structure(list(), names = character()), nested = list(list(k = TRUE), "s"),
    rows = data.frame(n = 1:2, label = c("a", NA), stringsAsFactors = FALSE),
    no_rows = data.frame(n = integer()))
  expect_identical(json_text(content), paste0(
    "{\n",
    "  \"scalar\": 1,\n",
    "  \"boxed\": [\"x\"],\n",
    "  \"vector\": [1, 2.5],\n",
    "  \"none\": null,\n",
    "  \"empty\": [],\n",
    "  \"empty_object\": {},\n",
    "  \"nested\": [\n",
    "    {\n",
    "      \"k\": true\n",
    "    },\n",
    "    \"s\"\n",
    "  ],\n",
    "  \"rows\": [\n",
    "    {\n",
    "      \"n\": 1,\n",
    "      \"label\": \"a\"\n",
    "    },\n",
    "    {\n",
    "      \"n\": 2,\n",
    "      \"label\": null\n",
    "    }\n",
    "  ],\n",
    "  \"no_rows\": []\n",
    "}\n"))
  # What jsonlite reads back is what jsonlite itself would have written.
  expect_identical(jsonlite::fromJSON(json_text(content), simplifyVector = FALSE),
                   jsonlite::fromJSON(jsonlite::toJSON(content, auto_unbox = TRUE, digits = NA,
                                                       null = "null", na = "null"),
                                      simplifyVector = FALSE))
  expect_error(json_text(list(when = as.complex(1))), "cannot write a value of class complex")
})
