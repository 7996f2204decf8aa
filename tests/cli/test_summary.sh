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
