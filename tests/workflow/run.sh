#!/usr/bin/env bash
# Runs the Snakemake workflow of inst/workflow on three small samples cut
# from the sample reads, with the R package installed in .Rlib. Prints
# "Workflow tests: N passed, N failed, N skipped" and, given a file name,
# writes "passed failed skipped" into it. Without snakemake or multiqc every
# test is skipped, not failed. Exits non-zero on a failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
counts_file=${1:-}
export R_LIBS="$root/.Rlib" R_LIBS_USER="$root/.Rlib"
snakefile="$root/inst/workflow/Snakefile"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
skipped=0
# The checks below, by name; a missing tool skips them all.
tests=("dry run plans every step" "bad sample sheets are refused" "real run succeeds"
       "every output exists" "MultiQC table lists the three samples"
       "summaries agree with the reports" "second run has nothing to do")

finish() {
  echo "Workflow tests: $passed passed, $failed failed, $skipped skipped"
  if [ -n "$counts_file" ]; then echo "$passed $failed $skipped" > "$counts_file"; fi
  [ "$failed" -eq 0 ]
  exit
}

for tool in snakemake multiqc; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: workflow tests, $tool is not installed"
    skipped=${#tests[@]}
    finish
  fi
done

# shellcheck source=../shell/check.sh
source "$root/tests/shell/check.sh"

run="$work/run"
samples=(tiny small medium)
declare -A pairs=([tiny]=500 [small]=1000 [medium]=2000)
mkdir -p "$run/reads"
printf 'sample\tr1\tr2\n' > "$run/samples.tsv"
for sample in "${samples[@]}"; do
  printf '%s\treads/%s_R1.fastq.gz\treads/%s_R2.fastq.gz\n' "$sample" "$sample" "$sample" \
    >> "$run/samples.tsv"
done
Rscript -e '
  args <- commandArgs(trailingOnly = TRUE)
  reads <- system.file("extdata", c("sample_R1.fastq.gz", "sample_R2.fastq.gz"), package = "tolp")
  for (i in seq(1, length(args), by = 3)) {
    tolp::tolp_slice(reads, c(args[i + 1], args[i + 2]), head = as.integer(args[i]))
  }' $(for sample in "${samples[@]}"; do
         echo "${pairs[$sample]} $run/reads/${sample}_R1.fastq.gz $run/reads/${sample}_R2.fastq.gz"
       done) || { echo "could not cut the sample reads"; failed=${#tests[@]}; finish; }

# Settings over those of config.yaml: only whole reads are kept, so some
# pairs of every sample are dropped.
cat > "$work/settings.yaml" <<'YAML'
preprocess:
  adapter: null
  quality_cutoff: 20
  quality_cutoff_5: 0
  min_length: 150
  poly_g: false
YAML

workflow() {
  snakemake --snakefile "$snakefile" --directory "$1" --cores 4 \
    --configfile "$work/settings.yaml" "${@:2}"
}

# The plan has the three per-sample steps for each sample, one MultiQC step,
# and writes nothing.
dry_run_plans_every_step() {
  workflow "$run" --dry-run > "$work/dry.log" 2>&1 || { cat "$work/dry.log"; return 1; }
  local rule
  for rule in summary_raw preprocess summary_clean; do
    [ "$(grep -cE "^rule $rule:" "$work/dry.log")" -eq 3 ] ||
      { echo "rule $rule not planned once per sample"; cat "$work/dry.log"; return 1; }
  done
  grep -qE "^rule multiqc:" "$work/dry.log" || { echo "no multiqc step"; return 1; }
  [ ! -e "$run/results" ] || { echo "a dry run wrote results"; return 1; }
}

# refuses_sheet MESSAGE CONTENT: a sheet with CONTENT stops the workflow
# before any step runs, naming the problem, without a Python traceback and
# without writing anything. The run folder holds reads/a_R1.fq,
# reads/a_R2.fq and reads/link_R1.fq, a link to reads/a_R1.fq.
refuses_sheet() {
  local bad="$work/bad"
  rm -rf "$bad" && mkdir -p "$bad/reads"
  touch "$bad/reads/a_R1.fq" "$bad/reads/a_R2.fq"
  ln -s a_R1.fq "$bad/reads/link_R1.fq"
  printf '%b' "$2" > "$bad/samples.tsv"
  if workflow "$bad" --dry-run > "$work/bad.log" 2>&1; then
    echo "accepted:"; cat "$bad/samples.tsv"; return 1
  fi
  grep -qF -- "$1" "$work/bad.log" || { cat "$work/bad.log"; return 1; }
  ! grep -q "Traceback" "$work/bad.log" || { cat "$work/bad.log"; return 1; }
  [ "$(cd "$bad" && find . ! -path './reads*' | sort | tr '\n' ' ')" = ". ./samples.tsv " ] ||
    { echo "written:"; (cd "$bad" && find .); return 1; }
}
# accepts_sheet CONTENT: a sheet with CONTENT, in the folder refuses_sheet
# makes, is planned.
accepts_sheet() {
  if refuses_sheet "" "$1" > "$work/accepted.log"; then
    echo "refused:"; cat "$work/bad.log"; return 1
  fi
  grep -q "^accepted:" "$work/accepted.log" || { cat "$work/accepted.log"; return 1; }
}
bad_sheets_are_refused() {
  local good='reads/a_R1.fq\treads/a_R2.fq'
  refuses_sheet "appears twice" 'sample\tr1\tr2\na\tx_R1.fq\tx_R2.fq\na\ty_R1.fq\ty_R2.fq\n' &&
    refuses_sheet "needs a header" 'name\tfirst\tsecond\na\tx_R1.fq\tx_R2.fq\n' &&
    refuses_sheet "needs a header" 'sample\tr1\tr2\n' &&
    refuses_sheet "samples.tsv, row 3: sample 'a' appears twice (first on row 2)" \
      "sample\tr1\tr2\na\t$good\na\t$good\n" &&
    refuses_sheet "samples.tsv, row 2: sample name '../../escape' must be letters, digits" \
      "sample\tr1\tr2\n../../escape\t$good\n" &&
    refuses_sheet "samples.tsv, row 2: sample name '.hidden' must be" \
      "sample\tr1\tr2\n.hidden\t$good\n" &&
    refuses_sheet "samples.tsv, row 2: sample name 'a/b' must be" \
      "sample\tr1\tr2\na/b\t$good\n" &&
    refuses_sheet "samples.tsv, row 3: the sample name is empty" \
      "sample\tr1\tr2\nok-1.a_B\t$good\n\t$good\n" &&
    refuses_sheet "samples.tsv, row 2: r1 'reads/a_R1.fq' and r2 'reads/a_R1.fq' are the same file" \
      'sample\tr1\tr2\na\treads/a_R1.fq\treads/a_R1.fq\n' &&
    refuses_sheet "samples.tsv, row 2: r1 'reads/a_R1.fq' and r2 'reads/link_R1.fq' are the same" \
      'sample\tr1\tr2\na\treads/a_R1.fq\treads/link_R1.fq\n' &&
    refuses_sheet "samples.tsv, row 2: r2 file 'reads/none.fq' does not exist or is not a file" \
      'sample\tr1\tr2\na\treads/a_R1.fq\treads/none.fq\n' &&
    refuses_sheet "samples.tsv, row 2: r1 file 'reads' does not exist or is not a file" \
      'sample\tr1\tr2\na\treads\treads/a_R2.fq\n' &&
    refuses_sheet "samples.tsv, row 2: r2 is empty" 'sample\tr1\tr2\na\treads/a_R1.fq\n' &&
    # Every kind of character of the safe set, in a sheet that is planned.
    accepts_sheet "sample\tr1\tr2\nok-1.a_B\t$good\n"
}

real_run_succeeds() {
  workflow "$run" > "$work/real.log" 2>&1 || { tail -n 40 "$work/real.log"; return 1; }
}

every_output_exists() {
  local sample path
  for sample in "${samples[@]}"; do
    for path in summary/raw/$sample.tsv summary/clean/$sample.tsv \
                clean/${sample}_R1.fastq.gz clean/${sample}_R2.fastq.gz \
                reports/$sample.json reports/${sample}_mqc.json \
                reports/${sample}_tolp_preprocess_general_stats_mqc.json; do
      [ -s "$run/results/$path" ] || { echo "missing or empty: $path"; return 1; }
    done
  done
  [ -s "$run/results/multiqc/multiqc_report.html" ] || { echo "no MultiQC report"; return 1; }
}

# The MultiQC table has one row per sample, with the pairs that went in.
multiqc_lists_the_samples() {
  local table
  table=$(find "$run/results/multiqc/multiqc_data" -name 'multiqc_*tolp*.txt' | head -n 1)
  [ -n "$table" ] || { echo "no tolp table in"; ls "$run/results/multiqc/multiqc_data"; return 1; }
  cat "$table"
  local expected actual
  expected=$(for sample in "${samples[@]}"; do echo "$sample ${pairs[$sample]}"; done | sort)
  actual=$(awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
                       { print $1, $col["records_in"] }' "$table" | sort)
  [ "$expected" = "$actual" ] || { echo "expected:"; echo "$expected"; return 1; }
  # ... and every sample has its row in General Statistics.
  local stats="$run/results/multiqc/multiqc_data/multiqc_general_stats.txt"
  [ -s "$stats" ] || { echo "no General Statistics"; return 1; }
  for sample in "${samples[@]}"; do
    cut -f1 "$stats" | grep -qx "$sample" || { echo "$sample not in"; cat "$stats"; return 1; }
  done
}

# Raw summaries count the pairs cut for the sample; cleaned summaries count
# the pairs the preprocessing report says it kept, on both ends. The run's
# min_length of 150 drops every trimmed pair, so the two counts differ and the
# setting is seen to reach tolp_preprocess().
summaries_agree_with_reports() {
  Rscript -e '
    args <- commandArgs(trailingOnly = TRUE)
    results <- args[1]
    for (i in seq(2, length(args), by = 2)) {
      sample <- args[i]
      raw <- read.delim(file.path(results, "summary", "raw", paste0(sample, ".tsv")))
      clean <- read.delim(file.path(results, "summary", "clean", paste0(sample, ".tsv")))
      report <- jsonlite::fromJSON(file.path(results, "reports", paste0(sample, ".json")))
      kept <- report$records$output
      stopifnot(identical(raw$end, c("R1", "R2")), identical(clean$end, c("R1", "R2")),
                all(raw$sample == sample), all(clean$sample == sample),
                all(raw$total_sequences == as.numeric(args[i + 1])),
                length(kept) == 1, all(clean$total_sequences == kept),
                kept < raw$total_sequences[1], all(clean$seq_len_min >= 150))
    }' "$run/results" $(for sample in "${samples[@]}"; do echo "$sample ${pairs[$sample]}"; done)
}

second_run_has_nothing_to_do() {
  workflow "$run" --dry-run > "$work/again.log" 2>&1 || { cat "$work/again.log"; return 1; }
  grep -q "Nothing to be done" "$work/again.log" || { cat "$work/again.log"; return 1; }
}

check "${tests[0]}" dry_run_plans_every_step
check "${tests[1]}" bad_sheets_are_refused
check "${tests[2]}" real_run_succeeds
check "${tests[3]}" every_output_exists
check "${tests[4]}" multiqc_lists_the_samples
check "${tests[5]}" summaries_agree_with_reports
check "${tests[6]}" second_run_has_nothing_to_do
finish
