#!/usr/bin/env bash
# Serial plain FASTQ to plain FASTQ: tolp_convert against seqkit and cat, on
# 2 and 4 million generated reads (read 1 of 2M and 4M pairs), one run each.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BENCH_TABLE="$BENCH_RESULTS/convert_plain.tsv"
: > "$BENCH_TABLE"
out="$BENCH_DATA/out.fastq"
for pairs in 2000000 4000000; do
  bench_data "$pairs"
  in="$BENCH_DATA/p${pairs}_R1.fastq"
  cat "$in" > /dev/null  # warm the page cache for every contender alike
  timed "cat ${pairs}" "$pairs" "cat $in > $out"
  timed "seqkit seq -j 1 ${pairs}" "$pairs" "seqkit seq -j 1 $in -o $out"
  timed "tolp_convert threads=1 ${pairs}" "$pairs" \
    "Rscript -e 'tolp::tolp_convert(\"$in\", \"$out\", threads = 1)'"
  timed "R startup + library(tolp) only" 0 "Rscript -e 'library(tolp)'"
done
rm -f "$out"
echo
echo "label	seconds	reads/s	peak MiB	command"
cat "$BENCH_TABLE"
