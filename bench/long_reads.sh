#!/usr/bin/env bash
# Long reads: time and peak memory of summary, merging and preprocessing
# against conversion of the same files.
#
# How to run (after `make install` and `make cli`):
#   bash bench/long_reads.sh                       # 10,000 pairs of 10 to 1,000 kb
#   LONG_READS_N=200 bash bench/long_reads.sh      # a quick look
#   THREADS=2 LONG_READS_MD=bench/long-reads-results-2-threads.md bash bench/long_reads.sh
# Variables: LONG_READS_N (10000 pairs), LONG_READS_MIN and LONG_READS_MAX
# (10000 and 1000000 bases a mate), THREADS (8), LONG_READS_TIMEOUT (1800 s
# a command; one that takes longer is stopped and reported as such),
# TOLP_BIN (build/bin/tolp), TOLP_RLIB (.Rlib, for merging, which only R
# offers), LONG_READS_OUT (bench/data/long-out, the outputs; each is removed
# after its run), LONG_READS_KEEP (1 keeps the generated reads, several GB
# at the default size; otherwise they are removed at the end),
# LONG_READS_MD (bench/long-reads-results.md), LONG_READS_BLOCKSIZE (the
# package default, 65535 reads a block; see below), LONG_READS_VMEM_KIB (8 GiB: the address space
# each command may take, so that one that grows with the reads fails rather
# than exhausting a shared machine).
#
# The reads (bench/gen_long_reads.cpp): N pairs, each mate log-uniform in
# length, half of the pairs overlapping, 0.2 % substitutions. Every
# command reads the same two plain FASTQ files and writes .tolp (summary
# writes its tables to /dev/null), at THREADS threads; the page cache is
# warmed with both files before every run. Wall time and peak resident
# memory come from `/usr/bin/time -v`; the ratio is a command's wall time
# over that of `tolp convert` of the same files. Targets: at most 1 GiB
# and at most 2 times convert's time.
#
# A block holds up to LONG_READS_BLOCKSIZE reads, and fewer when the first
# reads of a run hold more bases than a block may (src/engine/run_inputs.h):
# these reads get blocks of about a hundred reads. Every command here runs with
# the same LONG_READS_BLOCKSIZE.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
N=${LONG_READS_N:-10000}
MIN=${LONG_READS_MIN:-10000}
MAX=${LONG_READS_MAX:-1000000}
THREADS=${THREADS:-8}
TIMEOUT=${LONG_READS_TIMEOUT:-1800}
BLOCKSIZE=${LONG_READS_BLOCKSIZE:-65535}
VMEM=${LONG_READS_VMEM_KIB:-8388608}
TOLP_BIN=${TOLP_BIN:-$BENCH_ROOT/build/bin/tolp}
OUT=${LONG_READS_OUT:-$BENCH_DATA/long-out}
MD=${LONG_READS_MD:-$BENCH_ROOT/bench/long-reads-results.md}
[ -x "$TOLP_BIN" ] || { echo "no program at $TOLP_BIN: run make cli" >&2; exit 1; }

gen=$(bench_binary gen_long_reads)
p="$BENCH_DATA/long_${N}_${MIN}_${MAX}"
r1="${p}_R1.fastq" r2="${p}_R2.fastq"
if [ ! -s "$r2" ]; then
  "$gen" "$p" "$N" "$MIN" "$MAX" > "${p}_made.tsv"
fi
if [ "${LONG_READS_KEEP:-0}" != 1 ]; then
  trap 'rm -f "$r1" "$r2" "${p}_made.tsv"; rm -rf "$OUT"' EXIT
else
  trap 'rm -rf "$OUT"' EXIT
fi
mkdir -p "$OUT"

# One run: prints "seconds peak_KiB status" (status 124: stopped at the
# timeout). It runs in a process substitution, which the caller does not
# wait for beyond the printed line: everything it removes goes before
# that line, or the removal of one run's outputs (gigabytes, seconds to
# delete) would take the output folder of the next run with it.
measure() {
  local stats status=0 result
  stats=$(mktemp)
  rm -rf "$OUT" && mkdir -p "$OUT"
  cat "$r1" "$r2" > /dev/null
  /usr/bin/time -v -o "$stats" timeout "$TIMEOUT" bash -c "ulimit -v $VMEM && $1" > /dev/null \
    2> "$stats.err" || status=$?
  [ "$status" -eq 0 ] || tail -n 5 "$stats.err" >&2
  result=$(awk -v status="$status" -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
    /Maximum resident set size/ { k = $2 }
    END { printf "%.2f %d %d\n", s, k, status }' "$stats")
  rm -f "$stats" "$stats.err"
  rm -rf "$OUT"
  echo "$result"
}

run_options="--threads $THREADS --blocksize $BLOCKSIZE"
rscript() { printf 'Rscript -e "library(tolp); invisible(%s)"' "$1"; }
labels=(convert summary merge preprocess)
declare -A cmd=(
  [convert]="$TOLP_BIN convert $r1 $r2 -o $OUT/c_R1.tolp $OUT/c_R2.tolp $run_options"
  [summary]="$TOLP_BIN summary $r1 $r2 $run_options"
  [merge]="$(rscript "{ tolp_options(blocksize = $BLOCKSIZE); tolp_merge_pairs(c('$r1', '$r2'), '$OUT/merged.tolp', threads = $THREADS) }")"
  [preprocess]="$TOLP_BIN preprocess $r1 $r2 -o $OUT/p_R1.tolp $OUT/p_R2.tolp $run_options"
)
declare -A seconds peak status
for label in "${labels[@]}"; do
  read -r seconds[$label] peak[$label] status[$label] < <(measure "${cmd[$label]}")
  printf '%s: %s s, %s KiB, status %s\n' "$label" "${seconds[$label]}" "${peak[$label]}" \
    "${status[$label]}" >&2
done

{
  echo "# Long reads: time and memory against conversion"
  echo
  echo "Written by \`bench/long_reads.sh\` on $(date -u +%Y-%m-%d) ($(nproc) cores, $THREADS threads and"
  echo "blocks of $BLOCKSIZE reads a command)."
  echo "Reads: $(show_cmd "build/gen_long_reads $p $N $MIN $MAX"), two plain FASTQ files of"
  echo "$(du -mL "$r1" | cut -f1) and $(du -mL "$r2" | cut -f1) MiB:"
  echo
  echo '| what | value |'
  echo '| --- | --- |'
  while IFS=$'\t' read -r key value; do echo "| $key | $value |"; done < "${p}_made.tsv"
  echo
  echo "Targets: peak memory at most 1024 MiB, wall time at most 2 times convert's."
  echo
  echo '| step | seconds | time / convert | peak MiB | within targets | command |'
  echo '| --- | --- | --- | --- | --- | --- |'
  for label in "${labels[@]}"; do
    s=${seconds[$label]} k=${peak[$label]} st=${status[$label]}
    ratio=$(awk -v a="$s" -v b="${seconds[convert]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    mib=$(awk -v k="$k" 'BEGIN { printf "%.0f", k / 1024 }')
    if [ "$st" = 124 ]; then
      ok="stopped after $TIMEOUT s"
    elif [ "$st" != 0 ]; then
      ok="failed (status $st, under $VMEM KiB of address space)"
    else
      ok=$(awk -v r="$ratio" -v m="$mib" 'BEGIN { print (r <= 2 && m <= 1024) ? "yes" : "no" }')
    fi
    echo "| $label | $s | $ratio | $mib | $ok | $(show_cmd "${cmd[$label]}") |"
  done
  echo
  echo "Merging runs in R (the program has no merge command): its peak includes R itself."
  echo "A block holds up to $BLOCKSIZE reads and fewer when a run's first reads pass the bases a"
  echo "block may hold (20 million an input): these runs read in blocks of about a hundred reads."
  echo "Before that bound, convert and merge of 10,000 pairs at 65535 reads a block passed 20 GB."
} > "$MD"
cat "$MD"
