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

# --format json: one object whose every figure equals the TSV row for it
# (NA is null), whose inputs are the paths as given, and which parses as
# strict JSON even for a path with quotes, backslashes, control characters
# and a byte that is not UTF-8.
json_matches_tsv() {
  local threads=$1
  shift
  "$tolp" summary "$@" --threads "$threads" > "$work/summary.tsv" || return 1
  "$tolp" summary "$@" --threads "$threads" --format json > "$work/summary.json" || return 1
  python3 -m json.tool "$work/summary.json" > /dev/null || return 1
  python3 - "$work/summary.tsv" "$work/summary.json" "$@" <<'PY'
import json, math, os, sys

tsv_path, json_path, *inputs = sys.argv[1:]
with open(json_path, encoding="utf-8") as f:
    doc = json.load(f, parse_constant=lambda name: sys.exit("not JSON: " + name))
want_inputs = [os.fsencode(p).decode("utf-8", errors="replace") for p in inputs]
assert doc["input"] == want_inputs, (doc["input"], want_inputs)
assert doc["paired"] == (len(inputs) == 2)
assert sorted(doc["ends"]) == (["R1", "R2"] if len(inputs) == 2 else ["R1"])

# Every figure of the JSON as (end, table, key, name) -> value, in the
# TSV's long form.
got = {}
def put(end, table, key, name, value):
    assert (end, table, key, name) not in got, (end, table, key, name)
    got[(end, table, key, name)] = value
counted = {"length_distribution": "length", "avg_read_quality": "avg_quality",
           "insert_size": "insert_size"}
for end, tables in doc["ends"].items():
    for name, value in tables["basic_stats"].items():
        put(end, "basic_stats", "NA", name, value)
    for row in tables["per_base_quality"]:
        put(end, "per_base_quality", str(row["position"]), "mean_q", row["mean_q"])
        put(end, "per_base_quality", str(row["position"]), "n", row["n"])
        if "position_end" in row:
            put(end, "per_base_quality", str(row["position"]), "position_end", row["position_end"])
    for row in tables["per_base_content"]:
        put(end, "per_base_content", str(row["position"]), "count_" + row["base"], row["count"])
        put(end, "per_base_content", str(row["position"]), "fraction_" + row["base"], row["fraction"])
    for table in ("length_distribution", "avg_read_quality"):
        for row in tables[table]:
            put(end, table, str(row[counted[table]]), "count", row["count"])
for row in doc.get("insert_size", []):
    put("NA", "insert_size", str(row["insert_size"]), "count", row["count"])
assert ("insert_size" in doc) == (len(inputs) == 2)

with open(tsv_path) as f:
    lines = f.read().splitlines()
assert lines[0] == "end\ttable\tkey\tname\tvalue", lines[0]
rows = [line.split("\t") for line in lines[1:]]
assert len(rows) == len(got), (len(rows), len(got))
for end, table, key, name, text in rows:
    value = got[(end, table, key, name)]
    if text == "NA":
        assert value is None, (end, table, key, name, value)
    else:
        assert value is not None and float(text) == value, (end, table, key, name, text, value)
PY
}

printf '' > "$work/empty.fastq"
odd_name=$'odd "name" \\ tab\there \001 \377.fastq'
gzip -dc "$R1" | head -n 40 > "$work/$odd_name"
check "summary --format json: one file" json_matches_tsv 1 "$R1"
check "summary --format json: a pair at two threads" json_matches_tsv 2 "$R1" "$R2"
check "summary --format json: no reads (figures without a value are null)" \
  json_matches_tsv 1 "$work/empty.fastq"
check "summary --format json: a file name that needs escaping" \
  json_matches_tsv 1 "$work/$odd_name"

# Long reads: positions beyond 1,000 bases are grouped as FastQC groups them
# (rows with a position_end), the same figures as R's, and a 1-Mbase read
# is summarised under a 1 GB address-space limit.
long_fastq() {  # long_fastq PATH LENGTH...: one read of each length
  python3 - "$@" <<'PY'
import random, sys
random.seed(7)
with open(sys.argv[1], "w") as f:
    for i, n in enumerate(int(x) for x in sys.argv[2:]):
        s = "".join(random.choices("ACGTN", weights=[4, 4, 4, 4, 1], k=n))
        q = "".join(chr(33 + random.randint(2, 40)) for _ in range(n))
        f.write(f"@r{i}\n{s}\n+\n{q}\n")
PY
}
long_fastq "$work/long.fastq" 1500 700 30
long_fastq "$work/long_mate.fastq" 1200 3000 80
check "summary of long reads: the figures of R" same_as_r_summary 2 "$work/long.fastq"
check "summary of a long pair at two threads --format json: the figures of the TSV" \
  json_matches_tsv 2 "$work/long.fastq" "$work/long_mate.fastq"

grouped_rows_of_a_long_read() {
  "$tolp" summary "$work/mega.fastq" --threads 2 --format json > "$work/mega.json" || return 1
  python3 - "$work/mega.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["ends"]["R1"]["per_base_quality"]
spans = [(r["position"], r["position_end"]) for r in rows]
# FastQC's rows for 1,000,000 bases: 1 to 9, 10-19999, groups of 20,000.
want = [(p, p) for p in range(1, 10)] + [(10, 19999)]
want += [(a, a + 19999) for a in range(20000, 1000000, 20000)] + [(1000000, 1000000)]
assert spans == want, spans[:12]
assert sum(r["n"] for r in rows) == 1002000
PY
}
if bash -c 'ulimit -v 1048576' 2> /dev/null; then
  long_fastq "$work/mega.fastq" 1000000 2000
  check "summary of a 1-Mbase read under a 1 GB memory limit" \
    bash -c 'ulimit -v 1048576 && "$0" summary "$1" --threads 2 > /dev/null' "$tolp" "$work/mega.fastq"
  check "summary of a 1-Mbase read: FastQC's groups" grouped_rows_of_a_long_read
else
  echo "SKIP: ulimit -v cannot be set here (summary of a 1-Mbase read under a memory limit)"
fi

# --detail: each end's detail tables in the JSON hold the rows and columns
# of R's tolp_summary(detail = TRUE), and the TSV adds one row per figure.
detail_json_is_r_detail() {
  local threads=$1
  shift
  "$tolp" summary "$@" --detail --threads "$threads" --format json > "$work/detail.json" ||
    return 1
  "$tolp" summary "$@" --detail --threads "$threads" > "$work/detail.tsv" || return 1
  Rscript -e '
    args <- commandArgs(trailingOnly = TRUE)
    doc <- jsonlite::fromJSON(args[1])
    tsv <- utils::read.delim(args[2], stringsAsFactors = FALSE, na.strings = "NA")
    qc <- tolp::tolp_summary(args[-(1:2)], detail = TRUE)
    tables <- c("per_base_quality_quantiles", "duplication_levels", "duplication_totals",
                "overrepresented_sequences", "adapter_content", "per_sequence_quality",
                "per_sequence_gc", "per_tile_quality")
    # Figures per row of each table (the key column is the TSV key).
    tsv_rows_per_row <- c(per_base_quality_quantiles = 6, duplication_levels = 2,
                          duplication_totals = 3, overrepresented_sequences = 4,
                          adapter_content = 1, per_sequence_quality = 1, per_sequence_gc = 2,
                          per_tile_quality = 1)
    for (end in names(doc$ends)) for (table in tables) {
      want <- qc[[paste0(table, "_", end)]]
      got <- as.data.frame(doc$ends[[end]][[table]], stringsAsFactors = FALSE)
      if (nrow(want) == 0) {
        stopifnot(length(doc$ends[[end]][[table]]) == 0)
        next
      }
      got <- got[names(want)]
      for (column in names(want)) storage.mode(got[[column]]) <- storage.mode(want[[column]])
      if (!isTRUE(all.equal(got, want, check.attributes = FALSE, tolerance = 1e-12)))
        stop(end, " ", table, " differs")
      in_tsv <- sum(tsv$end == end & tsv$table == table)
      if (in_tsv != nrow(want) * tsv_rows_per_row[[table]])
        stop(end, " ", table, ": ", in_tsv, " TSV rows for ", nrow(want))
    }
    stopifnot(nrow(qc$per_tile_quality_R1) > 0)
  ' "$work/detail.json" "$work/detail.tsv" "$@"
}
check "summary --detail of one file: the detail tables of R" detail_json_is_r_detail 1 "$R1"
check "summary --detail of a pair at two threads: the detail tables of R" \
  detail_json_is_r_detail 2 "$R1" "$R2"
