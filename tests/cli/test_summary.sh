# tolp summary prints the rows of as.data.frame() of the R summary, for one
# file and for a pair, at one and at two threads.

# same_as_r_summary THREADS INPUT...: the program's table equals R's, figure
# for figure.
same_as_r_summary() {
  local threads=$1
  shift
  "$tolp" summary "$@" --threads "$threads" > "$work/summary.tsv" || return 1
  Rscript -e '
    args <- commandArgs(trailingOnly = TRUE)
    got <- utils::read.delim(args[1], stringsAsFactors = FALSE, na.strings = "NA")
    want <- as.data.frame(tolp::tolp_summary(args[-1]))
    got$end[is.na(got$end)] <- NA_character_
    stopifnot(identical(nrow(got), nrow(want)), identical(got$end, want$end),
              identical(got$table, want$table), identical(got$name, want$name),
              isTRUE(all.equal(as.double(got$key), want$key)),
              isTRUE(all.equal(as.double(got$value), want$value, tolerance = 1e-12)))
  ' "$work/summary.tsv" "$@"
}

check "summary of one file" same_as_r_summary 1 "$R1"
check "summary of a pair at two threads" same_as_r_summary 2 "$R1" "$R2"
check "summary --help" "$tolp" summary --help
check "summary of three inputs is refused" \
  bash -c '! "$0" summary "$1" "$1" "$1" 2> /dev/null' "$tolp" "$R1"
