#!/usr/bin/env bash
# gzip input and output against the tools users pick instead, on generated
# pairs of 150 bases (PAIRS, default 2M; REPS rounds, default 3), every job in
# one run with its contenders alternating. Inputs are written by gzip -6 and
# kept in the page cache, outputs go to a RAM disk and are deleted after
# every run. Writes bench/results/gzip.md (tables) and gzip_runs.tsv (every
# run). Jobs:
#  1. fastq.gz -> fastq.gz at 1 and 8 threads against seqkit seq -j N, and
#     output sizes against gzip -6;
#  2. fastq -> fastq.gz at 1 and 8 threads against bgzip -l 6 -@ N;
#  3. fastq.gz -> fastq at 1 thread against seqkit, igzip -d and pigz -d;
#  4. BGZF and plain gzip input -> .tolp, 8 threads against 1;
#  5. paired quality filter and paired merge, gz in and out, 8 threads,
#     against fastp -w 8 at -z 6 (and -z 4, fastp's default);
#  7. peak memory of the paired quality filter (from 5).
# Thread scaling of merge, summary and demux (6) is bench/scaling.sh.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PAIRS=${PAIRS:-2000000}
BENCH_MD="$BENCH_RESULTS/gzip.md"
BENCH_RUNS="$BENCH_RESULTS/gzip_runs.tsv"
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"
bench_gz_data "$PAIRS"
p="$BENCH_DATA/p$PAIRS"
r1="${p}_R1.fastq" g1="${p}_R1.fastq.gz" g2="${p}_R2.fastq.gz" bgzf="${p}_R1.bgzf.fastq.gz"
o="$BENCH_OUT"
t8=$(clip_threads 8)
tolp() { printf 'Rscript -e "%s"' "$1"; }
warm() { cat "$@" > /dev/null; }

: > "$BENCH_MD"
{
  echo "# gzip input and output"
  echo
  machine_note
  echo "Ratio: tolp time / peer time, median over the paired rounds (contenders alternate within each round)."
  echo "Times are medians of wall seconds, peak memory the largest peak RSS over the rounds."
  echo "tolp runs with \`R_LIBS=.Rlib\`; R start-up is included in every tolp time."
  echo "Inputs: ${PAIRS} generated pairs of 150 bases (\`bench/gen_reads.cpp\`); \`.fastq.gz\` by \`gzip -6\`, BGZF by \`bgzip -l 6 -@ 8\`."
  echo "Versions: $(seqkit version), $(fastp --version 2>&1), $(bgzip --version | head -1), igzip $(igzip --version 2>&1 | grep -o '[0-9.]*' | head -1), $(pigz --version 2>&1)."
  echo
} >> "$BENCH_MD"

alt_run startup "Rscript -e 'library(tolp)'"
echo "R start-up baseline: \`Rscript -e 'library(tolp)'\` takes $(alt_median startup 1) s (median), peak $(alt_peak startup 1) MiB." >> "$BENCH_MD"
echo >> "$BENCH_MD"
md_header

# 1. fastq.gz -> fastq.gz
warm "$g1"
for t in 1 $t8; do
  alt_run "gz2gz_$t" \
    "$(tolp "tolp::tolp_convert('$g1', '$o/out.fastq.gz', threads = $t)")" \
    "seqkit seq -j $t '$g1' -o '$o/out.fastq.gz'"
  alt_md_row "1. fastq.gz → fastq.gz, N=$t" "gz2gz_$t" 1 2
done

# 2. fastq -> fastq.gz
warm "$r1"
for t in 1 $t8; do
  alt_run "fq2gz_$t" \
    "$(tolp "tolp::tolp_convert('$r1', '$o/out.fastq.gz', threads = $t)")" \
    "bgzip -l 6 -@ $t -c '$r1' > '$o/out.fastq.gz'"
  alt_md_row "2. fastq → fastq.gz, N=$t" "fq2gz_$t" 1 2
done

# 3. fastq.gz -> fastq
warm "$g1"
alt_run gz2fq \
  "$(tolp "tolp::tolp_convert('$g1', '$o/out.fastq', threads = 1)")" \
  "seqkit seq -j 1 '$g1' -o '$o/out.fastq'" \
  "igzip -dc '$g1' > '$o/out.fastq'" \
  "pigz -dc '$g1' > '$o/out.fastq'"
for i in 2 3 4; do alt_md_row "3. fastq.gz → fastq, N=1" gz2fq 1 $i; done

# 4. BGZF (and, for contrast, single-member gzip) -> .tolp, N=8 against N=1
warm "$bgzf" "$g1"
alt_run bgzf \
  "$(tolp "tolp::tolp_convert('$bgzf', '$o/out.tolp', threads = $t8)")" \
  "$(tolp "tolp::tolp_convert('$bgzf', '$o/out.tolp', threads = 1)")" \
  "$(tolp "tolp::tolp_convert('$g1', '$o/out.tolp', threads = $t8)")" \
  "$(tolp "tolp::tolp_convert('$g1', '$o/out.tolp', threads = 1)")"
alt_md_row "4. BGZF fastq.gz → tolp, N=$t8 vs N=1" bgzf 1 2
alt_md_row "4b. gzip -6 fastq.gz → tolp, N=$t8 vs N=1" bgzf 3 4

# 5. paired quality filter and merge, gz in and out
warm "$g1" "$g2"
fastp_io="-i '$g1' -I '$g2' -w $t8 -A -G -j '$o/fastp.json' -h '$o/fastp.html'"
qf_fastp="fastp $fastp_io -o '$o/q_R1.fastq.gz' -O '$o/q_R2.fastq.gz' -q 15 -u 7 -e 20 -n 50 -L"
alt_run qf \
  "$(tolp "tolp::tolp_quality_filter(c('$g1', '$g2'), c('$o/q_R1.fastq.gz', '$o/q_R2.fastq.gz'), min_mean_quality = 20, max_low_q_bases = 10, low_q_threshold = 15, threads = $t8)")" \
  "$qf_fastp -z 6" "$qf_fastp -z 4"
alt_md_row "5. paired quality filter, gz → gz, N=$t8" qf 1 2
alt_md_row "5. paired quality filter, gz → gz, N=$t8, fastp -z 4" qf 1 3
merge_fastp="fastp $fastp_io -m --merged_out '$o/m.fastq.gz' --out1 '$o/u_R1.fastq.gz' --out2 '$o/u_R2.fastq.gz' -Q -L"
alt_run merge \
  "$(tolp "invisible(tolp::tolp_merge_pairs(c('$g1', '$g2'), '$o/m.fastq.gz', c('$o/u_R1.fastq.gz', '$o/u_R2.fastq.gz'), min_overlap = 30, max_mismatch_rate = 0.1, consensus_mode = 'r1', threads = $t8))")" \
  "$merge_fastp -z 6" "$merge_fastp -z 4"
alt_md_row "5. paired merge, gz → gz, N=$t8" merge 1 2
alt_md_row "5. paired merge, gz → gz, N=$t8, fastp -z 4" merge 1 3

speedup=$(awk -v r="$(alt_ratio bgzf 1 2)" 'BEGIN { printf "%.2f", 1 / r }')
speedup_gz=$(awk -v r="$(alt_ratio bgzf 3 4)" 'BEGIN { printf "%.2f", 1 / r }')
cat >> "$BENCH_MD" <<NOTES

Where the jobs differ:
- seqkit 2.3 has no option for the gzip level: it writes at its default (sizes below).
- bgzip writes BGZF (gzip members of 64 KiB); \`-@ 1\` is one thread.
- \`igzip -dc\` and \`pigz -dc\` only inflate, they do not parse reads: the floor for job 3.
- Job 4: the peer is tolp at N=1, so the ratio is time(N=$t8) / time(N=1); speed-up $speedup (BGZF) and $speedup_gz (gzip -6, one member).
- Quality filter: fastp \`-q 15\` (a base scoring 15 or more is good) is tolp's \`low_q_threshold = 15\`; \`-u 7\` drops a read
  with more than 7 % of 150 = 10.5 low bases, as \`max_low_q_bases = 10\` does (exact for reads of 150 bases only);
  \`-e 20\` (fastp's integer mean below 20) is \`min_mean_quality = 20\`; tolp has no N limit and fastp's \`-n\` stops
  at 50 (no read here has more than 50 N); \`-L\`: tolp has no length filter. fastp also evaluates duplication and
  writes JSON and HTML reports, which tolp does not do. Both drop the whole pair when one mate fails.
- Merge: \`min_overlap = 30\` is fastp's \`--overlap_len_require\` default; fastp allows min(5, 20 % of L) mismatches
  in an overlap of L, tolp ceiling(0.1 L): the same at the typical overlap here (~50), fastp is stricter on longer
  ones. \`consensus_mode = 'r1'\`: fastp without \`-c\` keeps R1's bases in the overlap; both write the whole fragment.
  tolp counts an N as a mismatch, fastp compares N like any base; fastp appends \`merged_L1_L2\` to read names.
  \`-Q -L\` switch fastp's quality and length filters off, \`-A -G\` its adapter and polyG trimming.
- fastp writes gzip at level 4 unless told: the main rows use \`-z 6\` (tolp's level), the \`-z 4\` rows are fastp's default.
NOTES

# Output sizes (bytes of the last round) against the gzip -6 input.
gz_bytes=$(stat -c %s "$g1")
size_row() {  # size_row JOB ID I
  local b
  b=$(alt_bytes "$2" "$3")
  printf '| %s | %s | %s | %s |\n' "$1" "$(show_cmd "${ALT_CMD[$2,$3]}")" "$b" \
    "$(awk -v b="$b" -v g="$gz_bytes" 'BEGIN { printf "%.3f", b / g }')" >> "$BENCH_MD"
}
{
  echo
  echo "## Output size against gzip -6"
  echo
  echo "The same reads as the input, which \`gzip -6\` wrote in $gz_bytes bytes."
  echo
  echo "| job | command | bytes | size / gzip -6 |"
  echo "|---|---|---:|---:|"
} >> "$BENCH_MD"
for t in 1 $t8; do
  size_row "1. fastq.gz → fastq.gz, N=$t" "gz2gz_$t" 1
  size_row "1. fastq.gz → fastq.gz, N=$t" "gz2gz_$t" 2
done
for t in 1 $t8; do
  size_row "2. fastq → fastq.gz, N=$t" "fq2gz_$t" 1
  size_row "2. fastq → fastq.gz, N=$t" "fq2gz_$t" 2
done

# 7. peak memory of the paired quality filter
{
  echo
  echo "## Peak memory of the paired quality filter, N=$t8 (from job 5)"
  echo
  echo "| tool | peak MiB (largest of $REPS rounds) |"
  echo "|---|---:|"
  echo "| tolp_quality_filter | $(alt_peak qf 1) |"
  echo "| fastp -z 6 | $(alt_peak qf 2) |"
  echo "| fastp -z 4 | $(alt_peak qf 3) |"
} >> "$BENCH_MD"

rm -rf "$BENCH_OUT"
cat "$BENCH_MD"
[ "$ALT_FAILED" = 0 ] || { echo "some runs failed: see NA above" >&2; exit 1; }
