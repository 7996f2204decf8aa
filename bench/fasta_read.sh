#!/usr/bin/env bash
# FASTA reading against FASTQ reading, per base: read 1 of 2M generated
# pairs (150 bases) as FASTQ, as one-line FASTA and as FASTA wrapped at 60
# bases, each converted by the program to the same FASTA output on a RAM
# disk (so the writing is the same for all three and only the reading
# differs), and counted (`tolp count`, which writes nothing but a table),
# at 1 and 8 threads, alternating, $REPS rounds. Writes
# bench/fasta-read-results.md.
#
#   TOLP_BIN=build/bin/tolp bash bench/fasta_read.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
TOLP_BIN=${TOLP_BIN:-$BENCH_ROOT/build/bin/tolp}
PAIRS=${PAIRS:-2000000}
BENCH_RUNS="$BENCH_RESULTS/fasta_read_runs.tsv"
RESULTS_MD=${RESULTS_MD:-$BENCH_ROOT/bench/fasta-read-results.md}
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"

bench_data "$PAIRS"
fastq="$BENCH_DATA/p${PAIRS}_R1.fastq"
fasta="$BENCH_DATA/p${PAIRS}_R1.fa"
wrapped="$BENCH_DATA/p${PAIRS}_R1.wrapped.fa"
if [ ! -s "$fasta" ] || [ "$fastq" -nt "$fasta" ]; then
  awk 'NR % 4 == 1 { print ">" substr($0, 2) } NR % 4 == 2' "$fastq" > "$fasta.tmp"
  mv "$fasta.tmp" "$fasta"
fi
if [ ! -s "$wrapped" ] || [ "$fasta" -nt "$wrapped" ]; then
  awk '/^>/ { print; next } { for (i = 1; i <= length($0); i += 60) print substr($0, i, 60) }' \
    "$fasta" > "$wrapped.tmp"
  mv "$wrapped.tmp" "$wrapped"
fi
bases=$(awk 'NR % 4 == 2 { b += length($0) } END { printf "%d\n", b }' "$fastq")
cat "$fastq" "$fasta" "$wrapped" > /dev/null  # the page cache holds all three alike

rate() {  # rate ID I: bases per second of command I, from its median time
  awk -v b="$bases" -v s="$(alt_median "$1" "$2")" 'BEGIN { printf "%.0f", b / s / 1e6 }'
}

{
  echo "# FASTA reading speed against FASTQ, per base"
  echo
  echo "Made by \`bash bench/fasta_read.sh\`: $(machine_note)"
  echo
  echo "Input: read 1 of $PAIRS generated pairs ($bases bases) as FASTQ, as one-line FASTA,"
  echo "and as FASTA wrapped at 60 bases a line. \`convert\` writes the same FASTA output"
  echo "(on a RAM disk) from each, so only the reading differs; \`count\` writes nothing but"
  echo "its table. Median of $REPS alternating rounds; ratio = FASTA bases/s over FASTQ"
  echo "bases/s (above 1: FASTA is faster per base)."
  echo
  echo "| job | threads | FASTQ s | FASTA s | wrapped FASTA s | FASTQ Mbases/s | FASTA Mbases/s | wrapped Mbases/s | ratio FASTA/FASTQ | ratio wrapped/FASTQ |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
} > "$RESULTS_MD"

for threads in $(clip_threads 1 8); do
  for job in convert count; do
    id="${job}_t$threads"
    commands=()
    for input in "$fastq" "$fasta" "$wrapped"; do
      if [ "$job" = convert ]; then
        commands+=("$TOLP_BIN convert $input -o $BENCH_OUT/out.fa --threads $threads --quiet")
      else
        commands+=("$TOLP_BIN count $input -b ACGTACGTAC --threads $threads --quiet")
      fi
    done
    alt_run "$id" "${commands[@]}"
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$job" "$threads" \
      "$(alt_median "$id" 1)" "$(alt_median "$id" 2)" "$(alt_median "$id" 3)" \
      "$(rate "$id" 1)" "$(rate "$id" 2)" "$(rate "$id" 3)" \
      "$(alt_ratio "$id" 1 2)" "$(alt_ratio "$id" 1 3)" >> "$RESULTS_MD"
  done
done
[ "$ALT_FAILED" -eq 0 ] || { echo "a run failed" >&2; exit 1; }
cat "$RESULTS_MD"
