# MultiQC reads the custom content of the program and of R side by side:
# General Statistics get a row per sample (and read end) with the figures
# the files hold, and every line graph becomes a section with its samples.
# Skipped where MultiQC is missing.

multiqc_folder="$work/multiqc"

# Several samples' files in one folder: the program's summary of a pair
# with detail (P) and preprocessing report (Q); R's summaries of a pair
# with detail (RD) and of single reads (RS), and a preprocessing result
# (RP).
write_multiqc_samples() {
  rm -rf "$multiqc_folder" && mkdir -p "$multiqc_folder/in" "$multiqc_folder/reads"
  "$tolp" summary "$R1" "$R2" --detail --multiqc "$multiqc_folder/in/P" > /dev/null &&
    "$tolp" preprocess "$R1" "$R2" -o "$multiqc_folder/reads/q1.fastq" \
      "$multiqc_folder/reads/q2.fastq" --quality-cutoff 27 --min-length 145 --report "$multiqc_folder/in/Q.json" \
      > /dev/null &&
    Rscript -e '
      args <- commandArgs(trailingOnly = TRUE)
      suppressPackageStartupMessages(library(tolp))
      kept <- file.path(args[[4]], c("rp1.fastq", "rp2.fastq"))
      tolp_multiqc(list(RD = tolp_summary(args[1:2], detail = TRUE),
                        RS = tolp_summary(args[[1]], max_reads = 700),
                        RP = tolp_preprocess(args[1:2], kept, quality_cutoff = 30)), args[[3]])
    ' "$R1" "$R2" "$multiqc_folder/in" "$multiqc_folder/reads"
}

multiqc_reads_them() {
  write_multiqc_samples || return 1
  HOME="$multiqc_folder" multiqc --no-ansi --force --outdir "$multiqc_folder/out" \
    "$multiqc_folder/in" > "$multiqc_folder/multiqc.log" 2>&1 ||
    { cat "$multiqc_folder/multiqc.log"; return 1; }
  python3 - "$multiqc_folder/in" "$multiqc_folder/out/multiqc_data" <<'PY' || return 1
import csv, glob, json, math, os, sys
folder, data = sys.argv[1], sys.argv[2]

# What the files say: (namespace, sample, column) -> figure.
want = {}
for path in glob.glob(os.path.join(folder, "*_general_stats_mqc.json")):
    section = json.load(open(path))
    namespace = section["id"].replace("_general_stats", "")
    for sample, row in section["data"].items():
        for column, value in row.items():
            want[(namespace, sample, column)] = value

# What MultiQC made of them: columns "<namespace>_mqc-generalstats-<ns>-<key>".
got = {}
with open(os.path.join(data, "multiqc_general_stats.txt")) as table:
    for row in csv.DictReader(table, delimiter="\t"):
        for name, value in row.items():
            if name == "Sample" or value == "":
                continue
            namespace, column = name.split("-")[-2:]
            got[(namespace, row["Sample"], column)] = float(value)

samples = {sample for _, sample, _ in got}
expected_samples = {"P_R1", "P_R2", "Q", "RD_R1", "RD_R2", "RS", "RP"}
assert samples == expected_samples, samples
assert set(got) == set(want), set(got) ^ set(want)
for key, value in want.items():
    assert math.isclose(got[key], value, rel_tol=1e-12, abs_tol=1e-12), (key, got[key], value)
# Detail adds its columns.
for sample in ["P_R1", "P_R2", "RD_R1", "RD_R2"]:
    assert ("tolp_summary", sample, "percent_duplicates") in got, sample
    assert ("tolp_summary", sample, "percent_adapter") in got, sample
assert ("tolp_summary", "RS", "percent_duplicates") not in got
assert want[("tolp_preprocess", "Q", "percent_kept")] < 100

def graph_samples(section):
    with open(os.path.join(data, "multiqc_%s_plot.txt" % section)) as table:
        return {line.split("\t")[0] for line in table.read().splitlines()[1:]}

summaries = {"P_R1", "P_R2", "RD_R1", "RD_R2", "RS"}
for section in ["tolp_per_base_quality", "tolp_per_base_n_content"]:
    assert graph_samples(section) == summaries, (section, graph_samples(section))
for section in ["tolp_per_sequence_quality", "tolp_per_sequence_gc", "tolp_duplication_levels"]:
    assert graph_samples(section) == summaries - {"RS"}, (section, graph_samples(section))
adapter_lines = graph_samples("tolp_adapter_content")
assert {line.split(" - ")[0] for line in adapter_lines} == summaries - {"RS"}, adapter_lines
PY
  # Every tolp section is in the page, under its own heading.
  local section
  for section in tolp_per_base_quality tolp_per_base_n_content tolp_per_sequence_quality \
                 tolp_per_sequence_gc tolp_duplication_levels tolp_adapter_content tolp_preprocess; do
    grep -q "id=\"$section\"" "$multiqc_folder/out/multiqc_report.html" ||
      { echo "no section $section"; return 1; }
  done
}

# --multiqc names a folder or a stem in one; a sample name that is no
# plain file-name label is refused before anything runs (exit 2).
multiqc_refused() {
  local arguments=$1 message=$2
  arguments=${arguments//\{R1\}/$R1}
  arguments=${arguments//\{WORK\}/$work}
  message=${message//\{WORK\}/$work}
  local -a words
  read -r -a words <<< "$arguments"
  local status=0
  "$tolp" summary "${words[@]}" > /dev/null 2> "$work/multiqc.err" < "$R1" || status=$?
  [ "$status" -eq 2 ] && grep -qF -- "$message" "$work/multiqc.err" &&
    ! ls "$work" | grep -q "_mqc.json"
}
while IFS='|' read -r arguments message; do
  check "summary --multiqc refused: $arguments" multiqc_refused "$arguments" "$message"
done <<'CASES'
{R1} --multiqc {WORK}/no/such/A|--multiqc is in a folder that does not exist: {WORK}/no/such
- --multiqc {WORK}|give a stem FOLDER/SAMPLE to name the sample of standard input
{R1} --multiqc {WORK}/.hidden|the sample name ".hidden" must be letters
{R1} --multiqc {WORK}/A*|the sample name "A*" must be letters
CASES

if command -v multiqc > /dev/null; then
  check "MultiQC: General Statistics and graphs of the program's and R's files" multiqc_reads_them
fi
