#!/usr/bin/env bash
# Accuracy of 3' adapter trimming: tolp_preprocess, fastp and cutadapt on
# reads whose inserts are known, each judged by how long it left every mate.
#
# How to run (after `make install`; `make bench` runs it with the others):
#   bash bench/trim_accuracy.sh                      # 200000 pairs a set
#   TOLP_RLIB=/path/to/lib bash bench/trim_accuracy.sh   # another tolp build
# Variables: PAIRS (200000), TOLP_RLIB (the R library with tolp and edlibR,
# default .Rlib), TOLP_BUILT_FROM (what that tolp was built from, for the
# results file; default the work tree's commit).
#
# Sets (bench/gen_short_inserts.cpp, cached in bench/data): `short` inserts
# (10 to 200 bases, mean about 45) and `ordinary` ones (140 +- 40), 150-base
# reads with TruSeq adapters, substitutions along the read and 1-base indels
# in 5 % of the adapters; and real pairs, ShortRead's ERR127302 subset (72
# bases), judged on the pairs whose mates overlap (bench/overlap_truth.awk).
# Every tool trims adapters only: no quality trimming, no length or other
# filters. bench/trim_eval.awk matches the outputs to the truth by read name.
# Writes bench/results/trim_accuracy.md (tables, commands, versions) and
# trim_accuracy.tsv (every count).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PAIRS=${PAIRS:-200000}
T=$(clip_threads 8)
A1=AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC  # TruSeq read 1
A2=AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT   # TruSeq read 2
# What ERR127302's mates read after short inserts: the read 1 adapter of
# Illumina's older paired-end kit, and the same read 2 adapter.
REAL_A1=AGATCGGAAGAGCGGTTCAGCAGGAATGCCGAG
REAL_A2=$A2
BENCH_MD="$BENCH_RESULTS/trim_accuracy.md"
BENCH_TSV="$BENCH_RESULTS/trim_accuracy.tsv"
work=$(mktemp -d "${TMPDIR:-/tmp}/tolp-trim.XXXXXX")
trap 'rm -rf "$work"' EXIT
FAILED=0
Rscript -e 'library(tolp)' > /dev/null 2>&1 ||
  { echo "tolp is not installed in $TOLP_RLIB: run make install, or set TOLP_RLIB" >&2; exit 1; }

# --- The runs: templates over {R1} {R2} (inputs), {A1} {A2} (adapters),
# {O} (output folder) and {T} (threads) ------------------------------------
RUN_MATES=() RUN_LABEL=() RUN_CMD=()
run() { RUN_MATES+=("$1"); RUN_LABEL+=("$2"); RUN_CMD+=("$3"); }
tolp_call() {  # tolp_call INPUTS OUTPUTS ADAPTER
  printf 'Rscript -e "library(tolp); invisible(tolp_preprocess(%s, %s, adapter = %s, quality_cutoff = 0, min_length = 0, threads = {T}))"' "$@"
}
# fastp: no quality filter (with its N limit), no length filter, no poly-G
# trimming; cutting by quality, poly-X and the complexity filter are off by
# default. The duplication estimate does not touch reads and is skipped.
fastp_off="-Q -L -G --dont_eval_duplication -j '{O}/fastp.json' -h '{O}/fastp.html'"
pe_in="-i '{R1}' -I '{R2}' -o '{O}/o1.fastq' -O '{O}/o2.fastq'"
run 2 "tolp, adapter = NULL" "$(tolp_call "c('{R1}', '{R2}')" "c('{O}/o1.fastq', '{O}/o2.fastq')" NULL)"
run 2 "tolp, adapters given" "$(tolp_call "c('{R1}', '{R2}')" "c('{O}/o1.fastq', '{O}/o2.fastq')" "c('{A1}', '{A2}')")"
run 2 "fastp, detected" "fastp -w {T} $pe_in --detect_adapter_for_pe $fastp_off"
run 2 "fastp, adapters given" "fastp -w {T} $pe_in -a {A1} --adapter_sequence_r2 {A2} $fastp_off"
run 2 "cutadapt" "cutadapt -j {T} -a {A1} -A {A2} -m 0 -o '{O}/o1.fastq' -p '{O}/o2.fastq' '{R1}' '{R2}'"
run 1 "tolp, adapter = NULL" "$(tolp_call "'{R1}'" "'{O}/o1.fastq'" NULL)"
run 1 "tolp, adapter given" "$(tolp_call "'{R1}'" "'{O}/o1.fastq'" "'{A1}'")"
run 1 "cutadapt" "cutadapt -j {T} -a {A1} -m 0 -o '{O}/o1.fastq' '{R1}'"
run 1 "fastp, detected" "fastp -w {T} -i '{R1}' -o '{O}/o1.fastq' $fastp_off"

fill() {  # fill TEMPLATE R1 R2 A1 A2: the command of one run on one set
  local c=$1
  c=${c//\{R1\}/$2}; c=${c//\{R2\}/$3}; c=${c//\{A1\}/$4}; c=${c//\{A2\}/$5}
  c=${c//\{O\}/$work/out}; c=${c//\{T\}/$T}
  printf '%s' "$c"
}

# judge SET R1 R2 TRUTH A1 A2 READ_LENGTH: every run on one set, its counts
# appended to $BENCH_TSV.
judge() {
  local set=$1 r1=$2 r2=$3 truth=$4 a1=$5 a2=$6 length=$7 i cmd
  local -a outs
  for i in "${!RUN_CMD[@]}"; do
    cmd=$(fill "${RUN_CMD[$i]}" "$r1" "$r2" "$a1" "$a2")
    rm -rf "$work/out" && mkdir -p "$work/out"
    echo "[$set] ${RUN_MATES[$i]} mate(s): ${RUN_LABEL[$i]}" >&2
    local prefix="$set"$'\t'"${RUN_MATES[$i]}"$'\t'"${RUN_LABEL[$i]}"
    if bash -c "$cmd" > "$work/log" 2>&1; then
      outs=("$work/out/o1.fastq")
      [ "${RUN_MATES[$i]}" = 1 ] || outs+=("$work/out/o2.fastq")
      awk -v READ_LENGTH="$length" -f "$BENCH_ROOT/bench/trim_eval.awk" "$truth" "${outs[@]}" |
        awk -v p="$prefix" '{ print p "\t" $0 }' >> "$BENCH_TSV"
    else
      echo "FAILED: $cmd" >&2
      tail -n 20 "$work/log" >&2
      printf '%s\tfailed\t0\t0\t0\t0\t0\n' "$prefix" >> "$BENCH_TSV"
      FAILED=1
    fi
  done
  rm -rf "$work/out"
}

# --- Tables ----------------------------------------------------------------
# md_tables SET READ_LENGTH: the set's tables from $BENCH_TSV; KINDS=1 adds
# the split by adapter error.
md_tables() {
  awk -F'\t' -v set="$1" -v read_length="$2" -v kinds="${KINDS:-0}" '
    function pct(x, n) { return n ? sprintf("%.2f", 100 * x / n) : "-" }
    function cell(r, g) {
      if (!((r, g) in n)) return "-"
      return pct(exact[r, g], n[r, g]) " / " pct(shorter[r, g], n[r, g]) " / " pct(longer[r, g], n[r, g])
    }
    function header(title, groups,    k) {
      printf "\n%s\n\n| mates | run |", title
      for (k = 1; k in groups; k++) printf " %s (%d) |", groups[k], size[groups[k]]
      printf "\n|---|---|"
      for (k = 1; k in groups; k++) printf "---:|"
      printf "\n"
    }
    function split_table(title, list,    groups, r, k) {
      split(list, groups, "|")
      header(title, groups)
      for (r = 1; r <= runs; r++) {
        printf "| %s | %s |", mates[r], label[r]
        for (k = 1; k in groups; k++) printf " %s |", failed[r] ? "failed" : cell(r, groups[k])
        printf "\n"
      }
    }
    $1 == set {
      id = $2 SUBSEP $3
      if (!(id in run_of)) { run_of[id] = ++runs; mates[runs] = $2 == 2 ? "paired" : "R1 only"; label[runs] = $3 }
      r = run_of[id]
      if ($4 == "failed") { failed[r] = 1; next }
      n[r, $4] = $5; exact[r, $4] = $6; shorter[r, $4] = $7; longer[r, $4] = $8; dropped[r, $4] = $9
      if ($2 == 2 || !($4 in size)) size[$4] = $5
    }
    END {
      print "| mates | run | pairs | exact | lost real bases | kept adapter bases | dropped |"
      print "|---|---|---:|---:|---:|---:|---:|"
      for (r = 1; r <= runs; r++) {
        if (failed[r]) { printf "| %s | %s | failed | | | | |\n", mates[r], label[r]; continue }
        g = "all"
        printf "| %s | %s | %d | %s %% | %s %% | %s %% | %d |\n", mates[r], label[r], n[r, g],
          pct(exact[r, g], n[r, g]), pct(shorter[r, g], n[r, g]), pct(longer[r, g], n[r, g]), dropped[r, g]
      }
      split_table("By insert length (pairs in each class): % exact / % lost real bases / % kept adapter bases.",
                  "insert <30|insert 30-" (read_length - 1) "|insert >=" read_length)
      if (kinds) split_table("By what went into the adapter, per mate whose read holds adapter bases (mates of both reads in each kind; the R1-only rows count R1 alone): % exact / % shorter / % longer.",
                             "adapter none|adapter substitution|adapter insertion|adapter deletion")
    }' "$BENCH_TSV"
}

# --- Data ------------------------------------------------------------------
sets=(short ordinary)
for s in "${sets[@]}"; do bench_short_insert_data "$s" "$PAIRS"; done
real_dir=$(Rscript -e 'cat(system.file("extdata", "E-MTAB-1147", package = "ShortRead"))' 2> /dev/null || true)
real_r1="$real_dir/ERR127302_1_subset.fastq.gz" real_r2="$real_dir/ERR127302_2_subset.fastq.gz"
if [ -n "$real_dir" ] && [ -s "$real_r1" ] && [ -s "$real_r2" ]; then
  pigz -dc "$real_r1" > "$work/real_R1.fastq"
  pigz -dc "$real_r2" > "$work/real_R2.fastq"
  awk -f "$BENCH_ROOT/bench/overlap_truth.awk" "$work/real_R1.fastq" "$work/real_R2.fastq" > "$work/real_truth.tsv"
else
  real_dir=""
fi

printf 'set\tmates\trun\tgroup\tn\texact\tshorter\tlonger\tdropped\n' > "$BENCH_TSV"
for s in "${sets[@]}"; do
  p=$(short_insert_prefix "$s" "$PAIRS")
  judge "$s" "${p}_R1.fastq" "${p}_R2.fastq" "${p}_truth.tsv" "$A1" "$A2" 150
done
[ -z "$real_dir" ] || judge real "$work/real_R1.fastq" "$work/real_R2.fastq" "$work/real_truth.tsv" \
  "$REAL_A1" "$REAL_A2" 72

# --- Results file ----------------------------------------------------------
tolp_version=$(Rscript -e 'cat(format(packageVersion("tolp")))' 2> /dev/null || echo unknown)
built_from=${TOLP_BUILT_FROM:-work tree $(git -C "$BENCH_ROOT" describe --always --dirty 2> /dev/null || echo "outside git")}
{
  echo "# Adapter trimming against the truth"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), PAIRS=$PAIRS, {T} = $T threads."
  echo "Versions: tolp $tolp_version from \`${TOLP_RLIB//"$BENCH_ROOT/"/}\` (built from $built_from),"
  echo "fastp $(fastp --version 2>&1 | grep -o '[0-9.]*' | head -1), cutadapt $(cutadapt --version), $(R --version | head -1)."
  echo
  echo "Each tool trims adapters only: no quality trimming, no length or other filters, so every"
  echo "difference below comes from adapter trimming. A mate is right when it keeps min(insert, read"
  echo "length) bases; a pair is **exact** when both mates are right, has **lost real bases** when a mate"
  echo "is shorter, has **kept adapter bases** when a mate is longer (a pair can be both), and is"
  echo "**dropped** when a mate is missing from the output. Shares are of the pairs in the row; the"
  echo "R1-only runs count R1 alone. Reads are matched to the truth by the first word of their name."
  echo
  echo "## Commands"
  echo
  echo "{R1} {R2} are a set's inputs, {A1} {A2} its adapters, {O} an empty output folder."
  echo
  echo "| mates | run | command |"
  echo "|---|---|---|"
  for i in "${!RUN_CMD[@]}"; do
    printf '| %s | %s | %s |\n' "$([ "${RUN_MATES[$i]}" = 2 ] && echo paired || echo "R1 only")" \
      "${RUN_LABEL[$i]}" "$(show_cmd "${RUN_CMD[$i]}")"
  done
  for s in "${sets[@]}"; do
    p=$(short_insert_prefix "$s" "$PAIRS")
    echo
    echo "## \`$s\` inserts"
    echo
    echo "\`$(show_cmd "build/gen_short_inserts $p $PAIRS $s" | tr -d '`')\`: {R1} {R2} = \`${p//"$BENCH_ROOT/"/}_R{1,2}.fastq\`,"
    echo "{A1} = \`$A1\`, {A2} = \`$A2\`."
    echo
    echo "| made | |"
    echo "|---|---:|"
    awk -F'\t' '{ printf "| %s | %s |\n", $1, $2 }' "${p}_made.tsv"
    echo
    KINDS=1 md_tables "$s" 150
  done
  if [ -n "$real_dir" ]; then
    echo
    echo "## Real pairs: ShortRead's ERR127302 subset"
    echo
    echo "{R1} {R2} = \`ERR127302_{1,2}_subset.fastq.gz\` of ShortRead's \`extdata/E-MTAB-1147\`, unpacked:"
    echo "$(($(wc -l < "$work/real_R1.fastq") / 4)) pairs of 72 bases, an Illumina GAIIx run. {A1} = \`$REAL_A1\`"
    echo "(the read 1 adapter of Illumina's older paired-end kit, which these reads carry), {A2} = \`$REAL_A2\`."
    echo "Judged are the $(($(wc -l < "$work/real_truth.tsv") - 1)) pairs whose mates overlap over an insert shorter than the reads and then both"
    echo "read the adapters' common start (\`bench/overlap_truth.awk\`); the insert is the overlap. So a"
    echo "trimmer that cuts at the mates' overlap agrees with this truth by construction where the reads hold"
    echo "only one or two adapter bases, which a search for the adapter alone cannot tell from chance."
    echo
    md_tables real 72
  fi
} > "$BENCH_MD"

cat "$BENCH_MD"
[ "$FAILED" = 0 ] || { echo "some runs failed: see above" >&2; exit 1; }
