#!/usr/bin/env bash
# Thread scaling of the flow-graph engine, in one run, on 2M generated reads:
#  - fastq -> tolp and fastq.gz -> tolp at 1, 2, 4 and 8 threads;
#  - the same input written as .fastq.zst by seqkit -j N and zstd -T N;
#  - .fastq.gz output by tolp, seqkit -j N and pigz -p N;
#  - peak memory of fastq -> tolp on 1M and 4M reads at 1 and 4 threads.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BENCH_TABLE="$BENCH_RESULTS/parallel.tsv"
: > "$BENCH_TABLE"
work="$BENCH_DATA/parallel"
rm -rf "$work"; mkdir -p "$work"
bench_data 2000000
bench_data 4000000
in="$BENCH_DATA/p2000000_R1.fastq"
gz="$work/in.fastq.gz"
pigz -6 -c "$in" > "$gz"
n=2000000
cat "$in" > /dev/null
for t in 1 2 4 8; do
  timed "tolp fastq -> tolp threads=$t" $n \
    "Rscript -e \"tolp::tolp_convert('$in', '$work/o.tolp', threads = $t)\""
  timed "tolp fastq.gz -> tolp threads=$t" $n \
    "Rscript -e \"tolp::tolp_convert('$gz', '$work/o.tolp', threads = $t)\""
  timed "seqkit -j $t fastq -> fastq.zst" $n "seqkit seq -j $t '$in' -o '$work/o.fastq.zst'"
  timed "zstd -3 -T$t fastq -> fastq.zst" $n "zstd -q -f -3 -T$t '$in' -o '$work/o.fastq.zst'"
  timed "tolp fastq -> fastq.gz threads=$t" $n \
    "Rscript -e \"tolp::tolp_convert('$in', '$work/o.fastq.gz', threads = $t)\""
  timed "seqkit -j $t fastq -> fastq.gz" $n "seqkit seq -j $t '$in' -o '$work/o.fastq.gz'"
  timed "pigz -6 -p $t fastq -> fastq.gz" $n "pigz -6 -p $t -c '$in' > '$work/o.fastq.gz'"
done
timed "gzip -6 fastq -> fastq.gz (single-threaded)" $n "gzip -6 -c '$in' > '$work/o.fastq.gz'"
head -n 4000000 "$in" > "$work/p1m.fastq"
for t in 1 4; do
  timed "memory: tolp fastq -> tolp 1M reads threads=$t" 1000000 \
    "Rscript -e \"tolp::tolp_convert('$work/p1m.fastq', '$work/o.tolp', threads = $t)\""
  timed "memory: tolp fastq -> tolp 4M reads threads=$t" 4000000 \
    "Rscript -e \"tolp::tolp_convert('$BENCH_DATA/p4000000_R1.fastq', '$work/o.tolp', threads = $t)\""
done
rm -rf "$work"
echo
echo "label	seconds	reads/s	peak MiB	command"
cat "$BENCH_TABLE"
