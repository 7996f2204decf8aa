# JSON text of R values, byte for byte as the program writes JSON
# (cli/json_writer.h): numbers and strings by the engine's formatters
# (src/core/json_number.h, json_string.h), two-space indentation, one
# member or element per line, arrays of scalars on one line.
#
# Values map as jsonlite::toJSON(auto_unbox = TRUE, null = "null",
# na = "null") maps them: a named list is an object, any other list an
# array; an atomic vector of length one (not wrapped in I()) is a scalar,
# any other an array; a data frame is an array of row objects; NULL and NA
# are null. Names of atomic vectors are dropped. Whole numbers up to 2^53
# are written as integers, other numbers as the shortest text that reads
# back as the same double, NaN and infinities as null.

# The text of one JSON document holding `content`, with a final newline.
json_text <- function(content) paste0(json_value(content, 0L), "\n")

json_value <- function(x, depth) {
  if (is.null(x)) return("null")
  if (is.data.frame(x)) return(json_rows(x, depth))
  if (is.list(x)) {
    if (is.null(names(x))) return(json_container(vapply(x, json_value, "", depth = depth + 1L),
                                                 depth, "[", "]"))
    return(json_object(x, depth))
  }
  texts <- json_scalars(x)
  if (length(texts) == 1L && !inherits(x, "AsIs")) return(texts)
  paste0("[", paste(texts, collapse = ", "), "]")
}

# Each element of an atomic vector as a JSON scalar.
json_scalars <- function(x) {
  if (is.factor(x)) x <- as.character(x)
  if (!is.atomic(x) || !(is.numeric(x) || is.character(x) || is.logical(x))) {
    stop("cannot write a value of class ", class(x)[[1]], " as JSON", call. = FALSE)
  }
  .Call(`_tolp_rcpp_json_scalars`, if (is.object(x)) unclass(x) else x)
}

# Members of a named list; scalars of one type are formatted together, so
# a long object of numbers costs one native call.
json_object <- function(x, depth) {
  if (length(x) == 0L) return("{}")
  values <- character(length(x))
  types <- c("double", "integer", "logical", "character")
  type <- vapply(x, function(v) if (length(v) == 1L && !is.object(v)) typeof(v) else "", "")
  plain <- type %in% types
  for (of_type in split(which(plain), type[plain])) {
    values[of_type] <- json_scalars(unlist(x[of_type], use.names = FALSE))
  }
  values[!plain] <- vapply(x[!plain], json_value, "", depth = depth + 1L)
  json_container(paste0(json_scalars(names(x)), ": ", values), depth, "{", "}")
}

# A data frame as an array of row objects, built column by column.
json_rows <- function(x, depth) {
  if (nrow(x) == 0L) return("[]")
  if (ncol(x) == 0L) return(json_container(rep("{}", nrow(x)), depth, "[", "]"))
  inner <- json_indent(depth + 2L)
  members <- Map(function(name, column) paste0(inner, json_scalars(name), ": ", json_scalars(column)),
                 names(x), x)
  members <- do.call(paste, c(unname(members), sep = ",\n"))
  row_indent <- json_indent(depth + 1L)
  rows <- paste0("{\n", members, "\n", row_indent, "}")
  json_container(rows, depth, "[", "]")
}

# Elements already written as text, one per line inside the brackets.
json_container <- function(elements, depth, open, close) {
  if (length(elements) == 0L) return(paste0(open, close))
  inner <- json_indent(depth + 1L)
  paste0(open, "\n", inner, paste(elements, collapse = paste0(",\n", inner)), "\n",
         json_indent(depth), close)
}

json_indent <- function(depth) strrep("  ", depth)
