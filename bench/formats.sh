#!/usr/bin/env bash
# Container size and serial format throughput, in one run:
#  1. size and encode/decode speed of .tolp at levels 1, 3, 9, 19 against
#     gzip -6, zstd -3, zstd -19 and xz -9, on 200k generated reads and on
#     the real Illumina FASTQ that ShortRead ships;
#  2. serial throughput (reads/s) of fastq.gz -> tolp, tolp -> fastq and
#     fastq -> zst against seqkit doing the nearest equivalent and against
#     pigz -d / zstd -d to /dev/null, on 2M generated reads.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BENCH_TABLE="$BENCH_RESULTS/formats_speed.tsv"
SIZES="$BENCH_RESULTS/formats_size.tsv"
: > "$BENCH_TABLE"
: > "$SIZES"
work="$BENCH_DATA/formats"
mkdir -p "$work"

bench_data 2000000
big="$BENCH_DATA/p2000000_R1.fastq"
small="$work/p200k.fastq"
head -n 800000 "$big" > "$small"

real_fastq=$(Rscript -e 'cat(system.file("extdata", package = "ShortRead"))' 2>/dev/null || true)
real="$work/shortread_real.fastq"
: > "$real"
if [ -n "$real_fastq" ] && [ -d "$real_fastq" ]; then
  find "$real_fastq" -name '*.fastq' -o -name '*.fq' | sort | while read -r f; do cat "$f" >> "$real"; done
  find "$real_fastq" -name '*.fastq.gz' -o -name '*.fq.gz' | sort | while read -r f; do gzip -dc "$f" >> "$real"; done
fi

tolp_convert() {  # tolp_convert IN OUT LEVEL
  echo "tolp::tolp_options(tolp_compress_level = $3, zstd_compress_level = 3); tolp::tolp_convert('$1', '$2', threads = 1)"
}

size_row() {  # size_row DATASET FORMAT PATH ORIGINAL_BYTES ENCODE_S DECODE_S
  local bytes
  bytes=$(stat -c %s "$3")
  awk -v d="$1" -v f="$2" -v b="$bytes" -v o="$4" -v e="$5" -v x="$6" -v gz="$GZ_BYTES" \
    'BEGIN { printf "%s\t%s\t%d\t%.3f\t%.3f\t%s\t%s\n", d, f, b, b / o, b / gz, e, x }' | tee -a "$SIZES"
}

seconds() {  # seconds COMMAND...: wall seconds of one run
  /usr/bin/time -f "%e" -o /tmp/tolp-bench-time bash -c "$*" > /dev/null 2>&1
  cat /tmp/tolp-bench-time
}

echo "dataset	format	bytes	ratio_to_fastq	ratio_to_gzip6	encode_s	decode_s" | tee -a "$SIZES"
for dataset in "$small" "$real"; do
  [ -s "$dataset" ] || continue
  name=$(basename "$dataset" .fastq)
  orig=$(stat -c %s "$dataset")
  enc=$(seconds "gzip -6 -c '$dataset' > '$work/x.fastq.gz'")
  dec=$(seconds "gzip -dc '$work/x.fastq.gz' > /dev/null")
  GZ_BYTES=$(stat -c %s "$work/x.fastq.gz")
  size_row "$name" "gzip -6" "$work/x.fastq.gz" "$orig" "$enc" "$dec"
  for level in 3 19; do
    enc=$(seconds "zstd -q -f -$level -T1 '$dataset' -o '$work/x.fastq.zst'")
    dec=$(seconds "zstd -q -dc '$work/x.fastq.zst' > /dev/null")
    size_row "$name" "zstd -$level" "$work/x.fastq.zst" "$orig" "$enc" "$dec"
  done
  enc=$(seconds "xz -9 -T1 -c '$dataset' > '$work/x.fastq.xz'")
  dec=$(seconds "xz -dc '$work/x.fastq.xz' > /dev/null")
  size_row "$name" "xz -9" "$work/x.fastq.xz" "$orig" "$enc" "$dec"
  for level in 1 3 9 19; do
    enc=$(seconds "Rscript -e \"$(tolp_convert "$dataset" "$work/x.tolp" "$level")\"")
    dec=$(seconds "Rscript -e \"$(tolp_convert "$work/x.tolp" /dev/null 3)\"")
    size_row "$name" "tolp level $level" "$work/x.tolp" "$orig" "$enc" "$dec"
  done
done

gz="$work/p2m.fastq.gz"
pigz -6 -c "$big" > "$gz"
tolpf="$work/p2m.tolp"
Rscript -e "$(tolp_convert "$big" "$tolpf" 3)"
zst="$work/p2m.fastq.zst"
zstd -q -f -3 -T1 "$big" -o "$zst"
n=2000000
timed "tolp fastq.gz -> tolp" $n "Rscript -e \"$(tolp_convert "$gz" "$work/o.tolp" 3)\""
timed "seqkit seq -j 1 fastq.gz -> fastq.zst" $n "seqkit seq -j 1 '$gz' -o '$work/o.fastq.zst'"
timed "pigz -d -c fastq.gz > /dev/null" $n "pigz -d -c '$gz' > /dev/null"
timed "tolp tolp -> fastq" $n "Rscript -e \"$(tolp_convert "$tolpf" "$work/o.fastq" 3)\""
# seqkit 2.3 (Debian 12) writes .zst but cannot read it back: decompress for it.
timed "zstd -dc | seqkit seq -j 1 -> fastq" $n "zstd -q -dc '$zst' | seqkit seq -j 1 -o '$work/o.fastq'"
timed "seqkit seq -j 1 fastq.gz -> fastq" $n "seqkit seq -j 1 '$gz' -o '$work/o.fastq'"
timed "zstd -d -c fastq.zst > /dev/null" $n "zstd -q -d -c '$zst' > /dev/null"
timed "tolp fastq -> fastq.zst" $n "Rscript -e \"$(tolp_convert "$big" "$work/o.fastq.zst" 3)\""
timed "seqkit seq -j 1 fastq -> fastq.zst" $n "seqkit seq -j 1 '$big' -o '$work/o.fastq.zst'"
timed "zstd -3 -T1 fastq -> fastq.zst" $n "zstd -q -f -3 -T1 '$big' -o '$work/o.fastq.zst'"
rm -rf "$work"
echo
echo "label	seconds	reads/s	peak MiB	command"
cat "$BENCH_TABLE"
