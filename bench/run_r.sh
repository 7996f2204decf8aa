#!/usr/bin/env bash
# An R function as kernel: keep reads whose sequence contains an 8-mer,
# 2M reads from .fastq.gz to .tolp, threads 1 and 4, against the same job
# written with ShortRead's FastqStreamer + writeFastq.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BENCH_TABLE="$BENCH_RESULTS/run_r.tsv"
: > "$BENCH_TABLE"
work="$BENCH_DATA/run_r"
rm -rf "$work"; mkdir -p "$work"
bench_data 2000000
gz="$work/in.fastq.gz"
pigz -6 -c "$BENCH_DATA/p2000000_R1.fastq" > "$gz"
n=2000000
kmer=ACGTACGT
for t in 1 4; do
  timed "tolp_run_r grepl threads=$t" $n "Rscript -e \"
    keep <- function(reads, positions) {
      r <- reads[[1]]
      list('$work/o.tolp' = r[grepl('$kmer', r\\\$seq, fixed = TRUE), ])
    }
    tolp::tolp_run_r('$gz', keep, threads = $t)\""
done
timed "ShortRead FastqStreamer + writeFastq" $n "Rscript -e \"
  suppressPackageStartupMessages(library(ShortRead))
  s <- FastqStreamer('$gz', n = 65535)
  out <- '$work/o.fastq.gz'
  while (length(fq <- yield(s))) {
    keep <- fq[grepl('$kmer', as.character(sread(fq)), fixed = TRUE)]
    writeFastq(keep, out, mode = 'a', compress = TRUE)
  }
  close(s)\""
rm -rf "$work"
echo
echo "label	seconds	reads/s	peak MiB	command"
cat "$BENCH_TABLE"
