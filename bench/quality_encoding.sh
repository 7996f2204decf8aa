#!/usr/bin/env bash
# What reading Phred+64 costs: read 1 of 2M generated pairs converted to
# plain FASTQ on a RAM disk by the program, as Phred+33 given
# (--quality-encoding phred33: no detection, no conversion), as Phred+33
# found (auto), and its Phred+64 copy found and converted (auto), at 1 and
# 8 threads, alternating, $REPS rounds. Writes
# bench/quality-encoding-results.md.
#
#   TOLP_BIN=build/bin/tolp bash bench/quality_encoding.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
TOLP_BIN=${TOLP_BIN:-$BENCH_ROOT/build/bin/tolp}
PAIRS=${PAIRS:-2000000}
BENCH_RUNS="$BENCH_RESULTS/quality_encoding_runs.tsv"
RESULTS_MD=${RESULTS_MD:-$BENCH_ROOT/bench/quality-encoding-results.md}
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"

bench_data "$PAIRS"
phred33="$BENCH_DATA/p${PAIRS}_R1.fastq"
phred64="$BENCH_DATA/p${PAIRS}_R1.phred64.fastq"
if [ ! -s "$phred64" ] || [ "$phred33" -nt "$phred64" ]; then
  perl -pe 'tr/!-J/@-i/ if $. % 4 == 0' "$phred33" > "$phred64.tmp"
  mv "$phred64.tmp" "$phred64"
fi
cat "$phred33" "$phred64" > /dev/null

{
  echo "# The cost of reading Phred+64"
  echo
  echo "Made by \`bash bench/quality_encoding.sh\`: $(machine_note)"
  echo
  echo "\`tolp convert\` of read 1 of $PAIRS generated pairs to plain FASTQ on a RAM disk."
  echo "Median seconds of $REPS alternating rounds; ratios against the Phred+33 input given"
  echo "as such (no detection, no conversion)."
  echo
  echo "| threads | Phred+33 given s | Phred+33 found s | Phred+64 found and converted s | found / given | converted / given |"
  echo "|---:|---:|---:|---:|---:|---:|"
} > "$RESULTS_MD"

for threads in $(clip_threads 1 8); do
  id="convert_t$threads"
  alt_run "$id" \
    "$TOLP_BIN convert $phred33 -o $BENCH_OUT/out.fastq --threads $threads --quiet --quality-encoding phred33" \
    "$TOLP_BIN convert $phred33 -o $BENCH_OUT/out.fastq --threads $threads --quiet" \
    "$TOLP_BIN convert $phred64 -o $BENCH_OUT/out.fastq --threads $threads --quiet"
  printf '| %s | %s | %s | %s | %s | %s |\n' "$threads" "$(alt_median "$id" 1)" \
    "$(alt_median "$id" 2)" "$(alt_median "$id" 3)" "$(alt_ratio "$id" 2 1)" \
    "$(alt_ratio "$id" 3 1)" >> "$RESULTS_MD"
done
[ "$ALT_FAILED" -eq 0 ] || { echo "a run failed" >&2; exit 1; }
cat "$RESULTS_MD"
