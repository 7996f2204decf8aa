#!/usr/bin/env bash
# The summary with detail (tolp_summary(detail = TRUE): the summary, the
# quality quantiles and the sequence figures of FastQC in one pass) at 1
# and 8 threads against FastQC at -t 1 and -t 8, on generated pairs of 150
# bases (PAIRS, default 2M; REPS rounds, default 3), all four alternating
# within every round. Inputs are written by gzip -6 and kept in the page
# cache; FastQC's reports go to a RAM disk and are deleted after every run.
# FastQC runs one thread per file, so on a pair -t 8 uses two.
# DATA_DIR names another folder for the generated inputs (e.g. the main
# work tree's, so a second work tree does not hold the gigabytes again).
# Writes bench/summary-detail-results.md and bench/results/summary_detail_runs.tsv.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BENCH_DATA=${DATA_DIR:-$BENCH_DATA}
PAIRS=${PAIRS:-2000000}
BENCH_MD="$BENCH_ROOT/bench/summary-detail-results.md"
BENCH_RUNS="$BENCH_RESULTS/summary_detail_runs.tsv"
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"
bench_gz_data "$PAIRS"
p="$BENCH_DATA/p$PAIRS"
g1="${p}_R1.fastq.gz" g2="${p}_R2.fastq.gz"
o="$BENCH_OUT"
t8=$(clip_threads 8)
tolp() {
  printf 'Rscript -e "invisible(tolp::tolp_summary(c('"'%s', '%s'"'), detail = TRUE, threads = %s))"' \
    "$g1" "$g2" "$1"
}
fastqc_cmd() { printf "fastqc -q -t %s -o '%s' '%s' '%s'" "$1" "$o" "$g1" "$g2"; }

cat "$g1" "$g2" > /dev/null
alt_run detail "$(tolp 1)" "$(tolp "$t8")" "$(fastqc_cmd 1)" "$(fastqc_cmd "$t8")"

{
  echo "# Summary with detail: thread scaling and FastQC"
  echo
  machine_note
  echo "Inputs: ${PAIRS} generated pairs of 150 bases (\`bench/gen_reads.cpp\`), \`.fastq.gz\` by \`gzip -6\`."
  echo "Ratio: time of the first command / time of the second, median over the rounds of the"
  echo "per-round quotient (the four commands alternate within each round). Times are medians of"
  echo "wall seconds, peak memory the largest peak RSS (\`/usr/bin/time\`) over the rounds."
  echo "tolp runs with \`R_LIBS=$TOLP_RLIB\`; R start-up is included in every tolp time."
  echo "FastQC: $(fastqc --version 2>&1 | head -1), one thread per input file."
  echo
  echo "| job | first command | second command | first median s | second median s | ratio | first peak MiB | second peak MiB |"
  echo "|---|---|---|---:|---:|---:|---:|---:|"
} > "$BENCH_MD"
alt_md_row "tolp, N=$t8 against N=1" detail 2 1
alt_md_row "tolp against FastQC, N=$t8" detail 2 4
alt_md_row "tolp against FastQC, N=1" detail 1 3
alt_md_row "FastQC, N=$t8 against N=1" detail 4 3

# The call itself, timed inside one R session (no R start-up, the package
# loaded once), 1 and N threads alternating over the same rounds.
in_session=$(R_LIBS="$TOLP_RLIB" Rscript -e '
  args <- commandArgs(trailingOnly = TRUE)
  input <- args[1:2]; threads <- as.integer(args[3]); reps <- as.integer(args[4])
  suppressPackageStartupMessages(library(tolp))
  call <- function(n) system.time(tolp_summary(input, detail = TRUE, threads = n))[["elapsed"]]
  times <- sapply(seq_len(reps), function(r) c(call(1L), call(threads)))
  ratio <- median(times[1, ] / times[2, ])
  cat(sprintf("%.2f %.2f %.2f", median(times[1, ]), median(times[2, ]), ratio))
' "$g1" "$g2" "$t8" "$REPS")
read -r one many speedup <<< "$in_session"
fastqc_many=$(alt_median detail 4)
{
  echo
  echo "Inside one R session (\`system.time(tolp_summary(c(r1, r2), detail = TRUE, threads = N))\`,"
  echo "medians over $REPS rounds, 1 and $t8 threads alternating): 1 thread $one s, $t8 threads $many s,"
  echo "speed-up $speedup; against the \`fastqc -t $t8\` process above (${fastqc_many} s, JVM start-up"
  echo "included): $(awk -v a="$many" -v b="$fastqc_many" 'BEGIN { printf "%.3f", a / b }')."
} >> "$BENCH_MD"
cat "$BENCH_MD"
[ "$ALT_FAILED" = 0 ]
