#!/usr/bin/env bash
# BAM against samtools, on 2M generated reads of 150 bases (PAIRS, default
# 2M; REPS rounds, default 3), the contenders alternating within each round.
# Inputs stay in the page cache, outputs go to a RAM disk and are deleted
# after every run. Writes bench/bam-results.md (tables) and
# bench/results/bam_runs.tsv (every run). The program is $TOLP_BIN (default
# build/bin/tolp). Jobs, each at 1 and 8 threads:
#  1. uBAM -> FASTQ: `tolp convert` against `samtools fastq -@ N`, and at
#     one thread each against `samtools fastq` without -@.
# Each job is one function below; a new job is a new function and a line in
# the list at the end.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PAIRS=${PAIRS:-2000000}
TOLP_BIN=${TOLP_BIN:-$BENCH_ROOT/build/bin/tolp}
BENCH_MD="$BENCH_ROOT/bench/bam-results.md"
BENCH_RUNS="$BENCH_RESULTS/bam_runs.tsv"
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"
bench_data "$PAIRS"
r1="$BENCH_DATA/p${PAIRS}_R1.fastq"
ubam="$BENCH_DATA/p${PAIRS}_R1.bam"
o="$BENCH_OUT"
t8=$(clip_threads 8)
warm() { cat "$@" > /dev/null; }

# The unaligned BAM of R1, made once by samtools.
if [ ! -s "$ubam" ] || [ "$r1" -nt "$ubam" ]; then
  samtools import -@8 -0 "$r1" -o "$ubam.tmp.bam" && mv "$ubam.tmp.bam" "$ubam"
fi

: > "$BENCH_MD"
{
  echo "# BAM against samtools"
  echo
  machine_note
  echo "Ratio: tolp time / samtools time, median over the paired rounds (contenders alternate within each round)."
  echo "Times are medians of wall seconds, peak memory the largest peak RSS over the rounds."
  echo "Input: ${PAIRS} generated reads of 150 bases (\`bench/gen_reads.cpp\`), R1 only; uBAM by \`samtools import -@8 -0\`."
  echo "Versions: $(samtools --version | head -2 | paste -sd' '), $("$TOLP_BIN" --version)."
  echo
} >> "$BENCH_MD"
md_header

bam_to_fastq() {
  warm "$ubam"
  # Both write the same FASTQ, or the times compare nothing.
  mkdir -p "$o"
  "$TOLP_BIN" convert --quiet --threads "$t8" "$ubam" -o "$o/tolp.fastq"
  samtools fastq "$ubam" > "$o/samtools.fastq" 2> /dev/null
  cmp "$o/tolp.fastq" "$o/samtools.fastq"
  rm -rf "$o"
  local t
  for t in 1 $t8; do
    alt_run "bam2fq_$t" \
      "'$TOLP_BIN' convert --quiet --threads $t '$ubam' -o '$o/out.fastq'" \
      "samtools fastq -@ $t '$ubam' > '$o/out.fastq'"
    alt_md_row "uBAM → FASTQ, N=$t" "bam2fq_$t" 1 2
  done
  # samtools' -@ counts threads besides its own: -@ 1 decompresses on a
  # second thread, which tolp --threads 1 does not have.
  alt_run "bam2fq_1_alone" \
    "'$TOLP_BIN' convert --quiet --threads 1 '$ubam' -o '$o/out.fastq'" \
    "samtools fastq '$ubam' > '$o/out.fastq'"
  alt_md_row "uBAM → FASTQ, one thread each" "bam2fq_1_alone" 1 2
}

for job in bam_to_fastq; do "$job"; done
[ "$ALT_FAILED" -eq 0 ]
