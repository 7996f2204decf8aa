#!/usr/bin/env bash
# Thread scaling of tolp on gzip input and output: paired merge, paired QC
# summary and demultiplexing by 24 barcodes, at 1, 2, 4, 8 and 15 threads
# (clipped to nproc), on generated pairs of 150 bases (PAIRS, default 2M;
# REPS rounds, default 3). Within each round the thread counts alternate, so
# every speed-up compares runs made close together. Inputs are written by
# gzip -6 and kept in the page cache, outputs (.fastq.gz, set OUT_EXT=fastq
# for plain) go to a RAM disk and are deleted after every run. Writes
# bench/results/scaling.md and scaling_runs.tsv.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PAIRS=${PAIRS:-2000000}
OUT_EXT=${OUT_EXT:-fastq.gz}
BENCH_MD="$BENCH_RESULTS/scaling.md"
BENCH_RUNS="$BENCH_RESULTS/scaling_runs.tsv"
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"
bench_gz_data "$PAIRS"
p="$BENCH_DATA/p$PAIRS"
g1="${p}_R1.fastq.gz" g2="${p}_R2.fastq.gz"
o="$BENCH_OUT"
read -r -a threads <<< "$(clip_threads 1 2 4 8 15)"
tolp() { printf 'Rscript -e "%s"' "$1"; }

# gen_reads starts every read 1 with one of its 24 barcodes.
barcodes=$(grep -o '"[ACGT]\{8\}"' "$BENCH_ROOT/bench/gen_reads.cpp" | tr -d '"')
[ "$(echo "$barcodes" | wc -l)" = 24 ] || { echo "expected 24 barcodes in gen_reads.cpp" >&2; exit 1; }
bc_r=$(printf "'%s', " $barcodes); bc_r="c(${bc_r%, })"

: > "$BENCH_MD"
{
  echo "# Thread scaling on gzip input and output"
  echo
  machine_note
  echo "Inputs: ${PAIRS} generated pairs of 150 bases, \`.fastq.gz\` by \`gzip -6\`; outputs \`.$OUT_EXT\` on a RAM disk."
  echo "The peer of each row is the same job at N=1. Ratio: time at N / time at N=1, speed-up: time at N=1 / time at N,"
  echo "both medians over the rounds of the per-round quotient (thread counts alternate within each round)."
  echo "tolp runs with \`R_LIBS=.Rlib\`; R start-up is included in every time."
  echo
  echo "| job | tolp command | peer command | tolp median s | peer median s | ratio | speed-up | tolp peak MiB | peer peak MiB |"
  echo "|---|---|---|---:|---:|---:|---:|---:|---:|"
} >> "$BENCH_MD"

scale() {  # scale ID JOB R_TEMPLATE: @T@ in the template is the thread count
  local id=$1 job=$2 tmpl=$3 cmds=() t i
  for t in "${threads[@]}"; do cmds+=("$(tolp "${tmpl//@T@/$t}")"); done
  cat "$g1" "$g2" > /dev/null
  alt_run "$id" "${cmds[@]}"
  for ((i = 1; i <= ${#threads[@]}; i++)); do
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$job, N=${threads[i - 1]}" \
      "$(show_cmd "${ALT_CMD[$id,$i]}")" "$([ "$i" = 1 ] && show_cmd "${ALT_CMD[$id,1]}" || echo "the N=1 row")" \
      "$(alt_median "$id" "$i")" "$(alt_median "$id" 1)" "$(alt_ratio "$id" "$i" 1)" \
      "$(alt_ratio "$id" 1 "$i")" "$(alt_peak "$id" "$i")" "$(alt_peak "$id" 1)" >> "$BENCH_MD"
  done
}

scale merge "paired merge" \
  "invisible(tolp::tolp_merge_pairs(c('$g1', '$g2'), '$o/m.$OUT_EXT', c('$o/u_R1.$OUT_EXT', '$o/u_R2.$OUT_EXT'), min_overlap = 30, max_mismatch_rate = 0.1, consensus_mode = 'r1', threads = @T@))"
scale summary "paired summary" \
  "invisible(tolp::tolp_summary(c('$g1', '$g2'), threads = @T@))"
scale demux "demux, 24 barcodes" \
  "tolp::tolp_demux(c('$g1', '$g2'), c('$o/{barcode}_R1.$OUT_EXT', '$o/{barcode}_R2.$OUT_EXT'), $bc_r, max_distance = 1, threads = @T@)"

cat >> "$BENCH_MD" <<NOTES

Merge: the parameters of the merge in bench/gzip.sh (one merged and two unmerged outputs). Summary: reads both
inputs and writes nothing. Demux: the 24 barcodes gen_reads puts at the start of read 1, up to 1 substitution,
48 outputs.
NOTES

rm -rf "$BENCH_OUT"
cat "$BENCH_MD"
[ "$ALT_FAILED" = 0 ] || { echo "some runs failed: see NA above" >&2; exit 1; }
