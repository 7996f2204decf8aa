# The data of a report page: one JSON object the page's script draws from.
# Tables are objects of columns named like the summary's data frames (so
# the program can write the same object from its own tables); numbers are
# rounded for display to keep the page small.

report_data <- function(samples, title, limits) {
  summaries <- Filter(function(s) !is.null(s$summary), samples)
  runs <- Filter(function(s) !is.null(s$preprocess), samples)
  list(title = title,
       tolp_version = as.character(utils::packageVersion("tolp")),
       made = format(Sys.time(), "%Y-%m-%d %H:%M %Z"),
       limits = table_columns(limits),
       samples = unname(lapply(summaries, function(s) sample_data(s, limits))),
       preprocess = unname(lapply(runs, preprocess_data)))
}

sample_data <- function(sample, limits) {
  summary <- sample$summary
  ends <- summary_ends(summary)
  list(name = sample$name, group = sample$group, stage = sample$stage,
       files = if (!is.null(sample$files)) I(sample$files),
       encoding = sample$encoding, max_reads = sample$max_reads,
       ends = stats::setNames(lapply(ends, function(end) end_data(summary, end)), ends),
       insert_size = if (!is.null(summary$insert_size)) table_columns(summary$insert_size),
       flags = table_columns(tolp_qc_flags(summary, limits)))
}

# Columns the page never draws.
undrawn_columns <- list(per_base_content = "count")

# Tables with one row per position and key (a base, an adapter), sent as
# one column of values per key: the keys are not repeated on every row.
keyed_tables <- list(per_base_content = c(key = "base", value = "fraction"),
                     adapter_content = c(key = "adapter", value = "fraction"))

# The over-represented sequences a page lists per end.
listed_sequences <- 20L

# Every table of one read end, by its name without the end.
end_data <- function(summary, end) {
  suffix <- paste0("_", end)
  names <- grep(paste0(suffix, "$"), names(summary), value = TRUE)
  tables <- stats::setNames(lapply(names, function(n) summary[[n]]),
                            substr(names, 1L, nchar(names) - nchar(suffix)))
  tables <- Filter(is.data.frame, tables)
  Map(function(table, kind) {
    table <- table[setdiff(names(table), undrawn_columns[[kind]])]
    switch(kind,
           basic_stats = lapply(table, display_round),
           overrepresented_sequences = c(table_columns(utils::head(table, listed_sequences)),
                                         list(total = nrow(table))),
           per_tile_quality = tile_matrix(table),
           if (!is.null(keyed_tables[[kind]])) {
             by_position(table, keyed_tables[[kind]][["key"]], keyed_tables[[kind]][["value"]])
           } else {
             table_columns(table)
           })
  }, tables, names(tables))
}

# A data frame as a list of columns; one-element columns stay arrays.
table_columns <- function(table) {
  lapply(table, function(column) {
    if (is.factor(column)) column <- as.character(column)
    I(display_round(column))
  })
}

# Whole numbers stay exact (read and base counts); others keep 4
# significant digits, which is all a figure or its hover text shows. The
# digits are C's "%.4g", as the program rounds them (cli/report_data.cpp).
display_round <- function(x) {
  if (!is.double(x)) return(x)
  rounded <- !is.na(x) & is.finite(x) & x != round(x)
  x[rounded] <- as.numeric(sprintf("%.4g", x[rounded]))
  x
}

# `position` (and `position_end`) once, and per key its values by position
# (0 where the key has no row); `values` is null without rows.
by_position <- function(table, key, value) {
  positions <- sort(unique(table$position))
  keys <- unique(as.character(table[[key]]))
  values <- lapply(keys, function(k) {
    rows <- table[table[[key]] == k, ]
    column <- numeric(length(positions))
    column[match(rows$position, positions)] <- rows[[value]]
    I(display_round(column))
  })
  list(position = I(positions),
       position_end = if (!is.null(table$position_end)) {
         I(table$position_end[match(positions, table$position)])
       },
       values = if (length(keys) > 0L) stats::setNames(values, keys))
}

# The per-tile deviations as a matrix, tiles by position: a heatmap's
# layout, and a tenth of the size of one row per tile and position.
tile_matrix <- function(table) {
  tiles <- unique(as.character(table$tile))
  positions <- sort(unique(table$position))
  deviation <- matrix(NA_real_, length(tiles), length(positions))
  deviation[cbind(match(table$tile, tiles), match(table$position, positions))] <-
    round(table$deviation, 2)
  ends <- if (!is.null(table$position_end)) {
    table$position_end[match(positions, table$position)]
  }
  list(tile = I(tiles), position = I(positions), position_end = if (!is.null(ends)) I(ends),
       deviation = lapply(seq_along(tiles), function(i) I(deviation[i, ])))
}

preprocess_data <- function(sample) {
  run <- sample$preprocess
  counts <- summary(run)
  settings <- lapply(run$settings, function(value) {
    if (length(value) == 0L) "" else paste(format(value), collapse = ", ")
  })
  list(name = sample$name, input = I(run$input), output = I(run$output),
       counts = lapply(counts, display_round), mates = table_columns(run$mates),
       settings = settings)
}
