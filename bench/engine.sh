#!/usr/bin/env bash
# The engine against the tools users pick instead, contenders alternating in
# one run (R start-up included in tolp's times):
#  1. serial conversion, plain FASTQ in and out, R1 of PAIRS pairs:
#     tolp_convert(threads = 1) against `seqkit seq -j 1`;
#  2. demultiplexing PAIRS pairs, 24 barcodes of 8 bases at the start of
#     read 1, one mismatch, plain in and out, 1 thread: tolp_demux against
#     fastq-multx and axe-demux (both cut the barcode off read 1; tolp writes
#     reads unchanged);
#  3. paired quality summary, 1 thread: tolp_summary against fastp's
#     report-only run (no -o/-O: fastp reads, evaluates and writes only its
#     JSON and HTML reports);
#  4. peak memory at 8 threads (fewer on a smaller machine): tolp_demux of
#     job 2 and tolp_quality_filter of the pairs, plain, gzip and .tolp
#     outputs.
#
# How to run (after `make install`): bash bench/engine.sh
#   PAIRS=200000 REPS=1 bash bench/engine.sh     # a quick look
# Writes bench/results/engine.md and engine_runs.tsv (every run).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PAIRS=${PAIRS:-2000000}
BENCH_MD="$BENCH_RESULTS/engine.md"
BENCH_RUNS="$BENCH_RESULTS/engine_runs.tsv"
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"
bench_data "$PAIRS"
r1="$BENCH_DATA/p${PAIRS}_R1.fastq"
r2="$BENCH_DATA/p${PAIRS}_R2.fastq"
o="$BENCH_OUT"
t8=$(clip_threads 8)
cat "$r1" "$r2" > /dev/null

work="$BENCH_DATA/engine"
mkdir -p "$work"
barcodes=$(grep -o '"[ACGT]\{8\}"' "$BENCH_ROOT/bench/gen_reads.cpp" | tr -d '"')
: > "$work/barcodes.txt"; printf 'Barcode\tID\n' > "$work/barcodes.axe"
for b in $barcodes; do
  printf '%s\t%s\n' "$b" "$b" >> "$work/barcodes.txt"
  printf '%s\t%s\n' "$b" "$b" >> "$work/barcodes.axe"
done
bc_r=$(printf "'%s'," $barcodes); bc_r="c(${bc_r%,})"
tolp() { printf "Rscript -e \"%s\"" "$1"; }
demux_call="tolp::tolp_demux(c('$r1', '$r2'), c('$o/{barcode}_R1.fastq', '$o/{barcode}_R2.fastq'), $bc_r, max_distance = 1, threads = THREADS)"

alt_run startup "Rscript -e 'library(tolp)'"
alt_run convert \
  "$(tolp "tolp::tolp_convert('$r1', '$o/out.fastq', threads = 1)")" \
  "seqkit seq -j 1 '$r1' -o '$o/out.fastq'"
alt_run demux \
  "$(tolp "${demux_call/THREADS/1}")" \
  "fastq-multx -B '$work/barcodes.txt' -b -m 1 '$r1' '$r2' -o '$o/%_R1.fastq' -o '$o/%_R2.fastq'" \
  "axe-demux -m 1 -z 0 -b '$work/barcodes.axe' -f '$r1' -r '$r2' -F '$o/axe_R1' -R '$o/axe_R2'"
alt_run summary \
  "$(tolp "invisible(tolp::tolp_summary(c('$r1', '$r2'), threads = 1))")" \
  "fastp -w 1 -i '$r1' -I '$r2' -j '$o/fastp.json' -h '$o/fastp.html'"
alt_run memory \
  "$(tolp "${demux_call/THREADS/$t8}")" \
  "$(tolp "tolp::tolp_quality_filter(c('$r1', '$r2'), c('$o/f1.fastq', '$o/f2.fastq'), threads = $t8)")" \
  "$(tolp "tolp::tolp_quality_filter(c('$r1', '$r2'), c('$o/f1.fastq.gz', '$o/f2.fastq.gz'), threads = $t8)")" \
  "$(tolp "tolp::tolp_quality_filter(c('$r1', '$r2'), c('$o/f1.tolp', '$o/f2.tolp'), threads = $t8)")"

{
  echo "# Engine against other tools"
  echo
  machine_note
  echo
  echo "R start-up: \`Rscript -e 'library(tolp)'\` takes $(alt_median startup 1) s (median)."
  echo
  md_header
} > "$BENCH_MD"
alt_md_row "serial plain conversion, ${PAIRS} reads" convert 1 2
alt_md_row "demultiplexing ${PAIRS} pairs, 1 thread (fastq-multx)" demux 1 2
alt_md_row "demultiplexing ${PAIRS} pairs, 1 thread (axe-demux)" demux 1 3
alt_md_row "paired summary, 1 thread (fastp report only)" summary 1 2
{
  echo
  echo "Peak memory at $t8 threads:"
  echo
  echo "| job | median s | peak MiB | command |"
  echo "|---|---:|---:|---|"
  i=1
  for job in "demultiplexing, plain out" "paired quality filter, plain out" \
    "paired quality filter, gzip out" "paired quality filter, .tolp out"; do
    echo "| $job | $(alt_median memory $i) | $(alt_peak memory $i) | $(show_cmd "${ALT_CMD[memory,$i]}") |"
    i=$((i + 1))
  done
} >> "$BENCH_MD"
cat "$BENCH_MD"
[ "$ALT_FAILED" = 0 ] || { echo "some runs failed: see NA above" >&2; exit 1; }
