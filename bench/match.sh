#!/usr/bin/env bash
# Demultiplexing and 5' adapter trimming against the tools users pick
# instead, in one run, at 1 and 4 threads where the tool has threads:
#  - demux of 2M generated pairs with 24 8-base barcodes at the start of
#    read 1, max 1 mismatch: tolp_demux, cutadapt, fastq-multx, axe-demux;
#  - trimming of 1M reads with a 13-base 5' adapter on 30 % of them:
#    tolp_trim_adapters, cutadapt, bbduk;
#  - cat of the same files, the floor for any tool that writes them again.
# Semantics differ: cutadapt, fastq-multx and axe cut the barcode off read 1,
# tolp_demux writes reads unchanged.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BENCH_TABLE="$BENCH_RESULTS/match.tsv"
: > "$BENCH_TABLE"
work="$BENCH_DATA/match"
rm -rf "$work"
mkdir -p "$work"
bench_data 2000000
r1="$BENCH_DATA/p2000000_R1.fastq"
r2="$BENCH_DATA/p2000000_R2.fastq"
n=2000000

barcodes=$(grep -o '"[ACGT]\{8\}"' "$BENCH_ROOT/bench/gen_reads.cpp" | tr -d '"')
: > "$work/barcodes.fa"; : > "$work/barcodes.txt"; printf 'Barcode\tID\n' > "$work/barcodes.axe"
for b in $barcodes; do
  printf '>%s\n%s\n' "$b" "$b" >> "$work/barcodes.fa"
  printf '%s\t%s\n' "$b" "$b" >> "$work/barcodes.txt"
  printf '%s\t%s\n' "$b" "$b" >> "$work/barcodes.axe"
done
bc_r=$(printf "'%s'," $barcodes); bc_r="c(${bc_r%,})"

cat "$r1" "$r2" > /dev/null
timed "cat R1 R2 (copy)" $n "cat '$r1' > '$work/c1'; cat '$r2' > '$work/c2'"
for t in 1 4; do
  d="$work/out"; rm -rf "$d"; mkdir -p "$d"
  timed "tolp_demux threads=$t" $n \
    "Rscript -e \"tolp::tolp_demux(c('$r1', '$r2'), c('$d/{barcode}_R1.fastq', '$d/{barcode}_R2.fastq'), $bc_r, max_distance = 1, threads = $t)\""
  rm -rf "$d"; mkdir -p "$d"
  timed "cutadapt demux -j $t" $n \
    "cutadapt -j $t -e 1 --no-indels -g ^file:$work/barcodes.fa -o '$d/{name}_R1.fastq' -p '$d/{name}_R2.fastq' '$r1' '$r2'"
done
d="$work/out"; rm -rf "$d"; mkdir -p "$d"
timed "fastq-multx -m 1 (single-threaded)" $n \
  "fastq-multx -B '$work/barcodes.txt' -b -m 1 '$r1' '$r2' -o '$d/%_R1.fastq' -o '$d/%_R2.fastq'"
rm -rf "$d"; mkdir -p "$d"
timed "axe-demux -m 1 (single-threaded)" $n \
  "axe-demux -m 1 -z 0 -b '$work/barcodes.axe' -f '$r1' -r '$r2' -F '$d/axe_R1' -R '$d/axe_R2'"
rm -rf "$d"

adapter=AGATCGGAAGAGCAC
adapter=${adapter:0:13}
trim_in="$work/adapter_1m.fastq"
head -n 4000000 "$r1" | awk -v a="$adapter" 'NR % 4 == 1 { i++ } 
  NR % 4 == 2 { if (i % 10 < 3) $0 = substr(a $0, 1, 150) }
  NR % 4 == 0 { if (i % 10 < 3) $0 = substr("IIIIIIIIIIIII" $0, 1, 150) } { print }' > "$trim_in"
m=1000000
cat "$trim_in" > /dev/null
timed "cat (copy) 1M" $m "cat '$trim_in' > '$work/c1'"
for t in 1 4; do
  timed "tolp_trim_adapters threads=$t" $m \
    "Rscript -e \"tolp::tolp_trim_adapters('$trim_in', '$work/t.fastq', '$adapter', max_distance = 1, threads = $t)\""
  timed "cutadapt -g ^ADAPTER -j $t" $m \
    "cutadapt -j $t --no-indels -e 1 -g ^$adapter -o '$work/t.fastq' '$trim_in'"
  timed "bbduk ktrim=l threads=$t" $m \
    "bbduk.sh -Xmx2g in='$trim_in' out='$work/t.fastq' literal=$adapter ktrim=l k=13 hdist=1 restrictleft=13 threads=$t overwrite=t"
done
rm -rf "$work"
echo
echo "label	seconds	reads/s	peak MiB	command"
cat "$BENCH_TABLE"
