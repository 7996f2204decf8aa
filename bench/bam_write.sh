#!/usr/bin/env bash
# FASTQ to unaligned BAM: tolp convert against samtools import, single reads
# (R1 of PAIRS generated pairs, default 2M) and pairs (R1 + R2 into one BAM),
# at 1 and 8 threads, REPS rounds (default 3) with the contenders
# alternating. Both compress BGZF at level LEVEL (default 6, tolp's gzip
# level and the level htslib uses when none is given). samtools gets -@ N
# (N threads beside its main one), tolp --threads N. Inputs stay in the page
# cache, outputs go to a RAM disk. Writes bench/bam-write-results.md and
# bench/results/bam_write_runs.tsv (every run).
# TOLP_BIN: the program (build/bin/tolp).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PAIRS=${PAIRS:-2000000}
LEVEL=${LEVEL:-6}
TOLP_BIN=${TOLP_BIN:-$BENCH_ROOT/build/bin/tolp}
[ -x "$TOLP_BIN" ] || { echo "no program at $TOLP_BIN: run make cli" >&2; exit 1; }
command -v samtools > /dev/null || { echo "samtools is needed" >&2; exit 1; }
BENCH_MD="$BENCH_ROOT/bench/bam-write-results.md"
BENCH_RUNS="$BENCH_RESULTS/bam_write_runs.tsv"
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"
bench_data "$PAIRS"
r1="$BENCH_DATA/p${PAIRS}_R1.fastq" r2="$BENCH_DATA/p${PAIRS}_R2.fastq"
o="$BENCH_OUT"
cat "$r1" "$r2" > /dev/null

{
  echo "# FASTQ to unaligned BAM"
  echo
  machine_note
  echo "Ratio: tolp time / samtools time, median over the paired rounds (contenders alternate within each round)."
  echo "Times are medians of wall seconds, peak memory the largest peak RSS over the rounds."
  echo "Both write BGZF at level $LEVEL: \`tolp --gzip-level $LEVEL\`, \`samtools import --output-fmt-option level=$LEVEL\`."
  echo "Inputs: plain FASTQ, ${PAIRS} generated pairs of 150 bases (\`bench/gen_reads.cpp\`); $(samtools --version | head -1), $(samtools --version | sed -n 2p)."
  echo "The reads carry comments (\`1:N:0:<barcode>\`): tolp keeps them as CO tags, samtools import drops them, so tolp compresses about 2% more bytes."
  echo "\`samtools -@ N\` compresses on N threads beside its main thread; \`tolp --threads 1\` runs everything on one."
  echo
} > "$BENCH_MD"
md_header

for n in 1 $(clip_threads 8); do
  alt_run "single$n" \
    "$TOLP_BIN convert $r1 -o $o/t.bam --threads $n --gzip-level $LEVEL" \
    "samtools import -@ $n --output-fmt-option level=$LEVEL -0 $r1 -o $o/s.bam"
  alt_md_row "single reads, $n threads" "single$n" 1 2
  alt_run "pairs$n" \
    "$TOLP_BIN convert $r1 $r2 -o $o/t.bam $o/t.bam --threads $n --gzip-level $LEVEL" \
    "samtools import -@ $n --output-fmt-option level=$LEVEL -1 $r1 -2 $r2 -o $o/s.bam"
  alt_md_row "pairs into one BAM, $n threads" "pairs$n" 1 2
done
{
  echo
  echo "Output bytes (last round): single reads tolp $(alt_bytes single1 1), samtools $(alt_bytes single1 2); pairs tolp $(alt_bytes pairs1 1), samtools $(alt_bytes pairs1 2)."
} >> "$BENCH_MD"
cat "$BENCH_MD"
[ "$ALT_FAILED" -eq 0 ]
