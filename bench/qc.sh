#!/usr/bin/env bash
# Merging, quality filtering and the QC summary against fastp, flash and
# FastQC, in one run, at 1 and 4 threads, on 2M generated pairs (fragments
# around 250 bases, reads of 150).
# Semantics differ: fastp --merge also trims adapters unless told not to
# (-A), and fastp's filter counts low-quality bases as a percentage; FastQC
# computes more modules than the summary; the detail pass with sequences
# adds FastQC's duplication, over-represented and adapter modules.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BENCH_TABLE="$BENCH_RESULTS/qc.tsv"
: > "$BENCH_TABLE"
work="$BENCH_DATA/qc"
rm -rf "$work"; mkdir -p "$work"
bench_data 2000000
r1="$BENCH_DATA/p2000000_R1.fastq"
r2="$BENCH_DATA/p2000000_R2.fastq"
n=2000000
cat "$r1" "$r2" > /dev/null
for t in 1 4; do
  timed "tolp_merge_pairs threads=$t" $n \
    "Rscript -e \"tolp::tolp_merge_pairs(c('$r1', '$r2'), '$work/m.fastq', c('$work/u1.fastq', '$work/u2.fastq'), threads = $t)\""
  timed "fastp --merge -w $t" $n \
    "fastp -i '$r1' -I '$r2' --merge --merged_out '$work/m.fastq' --out1 '$work/u1.fastq' --out2 '$work/u2.fastq' -A -G -Q -L -w $t -j '$work/f.json' -h '$work/f.html'"
  timed "flash -t $t" $n "flash -q -t $t -d '$work' -o flash '$r1' '$r2'"
  timed "tolp_quality_filter threads=$t" $n \
    "Rscript -e \"tolp::tolp_quality_filter(c('$r1', '$r2'), c('$work/q1.fastq', '$work/q2.fastq'), min_mean_quality = 20, max_low_q_bases = 10, low_q_threshold = 15, threads = $t)\""
  timed "fastp filter -w $t" $n \
    "fastp -i '$r1' -I '$r2' -o '$work/q1.fastq' -O '$work/q2.fastq' -A -G -L -e 20 -q 15 -u 7 -n 50 -w $t -j '$work/f.json' -h '$work/f.html'"
  timed "tolp_summary threads=$t" $n \
    "Rscript -e \"invisible(tolp::tolp_summary(c('$r1', '$r2'), threads = $t))\""
  timed "tolp_summary_detail threads=$t" $n \
    "Rscript -e \"invisible(tolp::tolp_summary_detail(c('$r1', '$r2'), threads = $t))\""
  timed "tolp_summary_detail sequences threads=$t" $n \
    "Rscript -e \"invisible(tolp::tolp_summary_detail(c('$r1', '$r2'), threads = $t, sequences = TRUE))\""
  timed "fastp report only -w $t" $n \
    "fastp -i '$r1' -I '$r2' -A -G -Q -L -w $t -j '$work/f.json' -h '$work/f.html'"
  timed "fastqc -t $t" $n "fastqc -q -t $t -o '$work' '$r1' '$r2'"
done
rm -rf "$work"
echo
echo "label	seconds	reads/s	peak MiB	command"
cat "$BENCH_TABLE"
