#!/usr/bin/env bash
# Adapter and quality trimming: tolp_preprocess against fastp and cutadapt.
#
# How to run (after `make install`; `make bench` runs it with the others):
#   bash bench/preprocess.sh                          # 2M pairs, 3 rounds
#   PAIRS=200000 REPS=1 bash bench/preprocess.sh      # a quick look
# Variables: PAIRS (2000000), REPS (3), AGREE_READS (200000 reads for the
# agreement check), INSERT_MEAN and INSERT_SD (250, 80: about 11 % of the
# pairs read into the adapter; INSERT_MEAN=185 makes it a third), BENCH_OUT
# (RAM disk for the outputs, /dev/shm/tolp-bench).
#
# What it measures, on PAIRS generated pairs of 150 bases (bench/gen_adapter_reads.cpp:
# normal inserts, TruSeq adapters after short ones, errors and falling
# qualities towards the 3' end, low-quality tails, N bases, poly-G tails;
# gzipped by pigz at its default level), contenders alternating in one run:
#  1. paired, fastq.gz in and out at each tool's default level, adapters
#     found from the mates' overlap, 3' quality trimming at 20, minimum
#     length 15, 8 threads (fewer on a smaller machine): tolp against fastp,
#     with and without fastp's duplication estimate;
#  2. single-end R1, plain in and out, adapter AGATCGGAAGAGC, quality 20,
#     minimum length 15, 1 thread: tolp against cutadapt;
#  3. agreement with cutadapt: job 2's trimming with no length filter on the
#     first AGREE_READS reads of R1; per read (matched by name) tolp's trimmed
#     length minus cutadapt's.
# Wall time and peak RSS come from /usr/bin/time; ratios are tolp / peer,
# the median over rounds. Writes bench/results/preprocess.md (tables) and
# preprocess_runs.tsv (every run).
# Until tolp_preprocess exists the tolp commands define a stand-in that only
# copies the input (tolp_convert), so the pipeline can be tried end to end;
# the results file then says so at the top.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PAIRS=${PAIRS:-2000000}
AGREE_READS=${AGREE_READS:-200000}
INSERT_MEAN=${INSERT_MEAN:-250}
INSERT_SD=${INSERT_SD:-80}
ADAPTER=AGATCGGAAGAGC
BENCH_MD="$BENCH_RESULTS/preprocess.md"
BENCH_RUNS="$BENCH_RESULTS/preprocess_runs.tsv"
printf 'id\tround\tcontender\tseconds\tpeak_kib\tcpu\toutput_bytes\n' > "$BENCH_RUNS"

bench_adapter_data "$PAIRS" "$INSERT_MEAN" "$INSERT_SD"
p=$(adapter_data_prefix "$PAIRS" "$INSERT_MEAN" "$INSERT_SD")
r1="${p}_R1.fastq" g1="${p}_R1.fastq.gz" g2="${p}_R2.fastq.gz"
o="$BENCH_OUT"
t8=$(clip_threads 8)
warm() { cat "$@" > /dev/null; }
agree=$(mktemp -d "${TMPDIR:-/tmp}/tolp-agree.XXXXXX")
trap 'rm -rf "$agree" "$BENCH_OUT"' EXIT

# tolp_preprocess is called by name after library(tolp); while the package
# lacks it, the calls start by defining a copying stand-in.
has_preprocess=$(Rscript -e "cat(exists('tolp_preprocess', asNamespace('tolp')))")
stub=""
if [ "$has_preprocess" != TRUE ]; then
  stub="tolp_preprocess <- function(input, output, ..., threads = 1) tolp_convert(input, output, threads = threads); "
fi
tolp() { printf 'Rscript -e "library(tolp); %sinvisible(%s)"' "$stub" "$1"; }

: > "$BENCH_MD"
{
  echo "# Adapter and quality trimming"
  echo
  if [ -n "$stub" ]; then
    echo "**tolp_preprocess was missing: the tolp rows time a stand-in that only copies the input (\`tolp_convert\`). Not a result.**"
    echo
  fi
  machine_note
  echo "Ratio: tolp time / peer time, median over the rounds (contenders alternate within each round)."
  echo "Times are medians of wall seconds, peak memory the largest peak RSS over the rounds."
  echo "tolp runs with \`R_LIBS=.Rlib\`; R start-up is included in every tolp time."
  echo "Versions: fastp $(fastp --version 2>&1 | grep -o '[0-9.]*' | head -1), cutadapt $(cutadapt --version), $(pigz --version 2>&1)."
  echo
  echo "Inputs: \`$(show_cmd "build/gen_adapter_reads $p $PAIRS $INSERT_MEAN $INSERT_SD" | tr -d '`')\`, then \`pigz -c\` (level 6) of each mate:"
  echo
  echo "| made | |"
  echo "|---|---:|"
  awk -F'\t' '{ printf "| %s | %s |\n", $1, $2 }' "${p}_made.tsv"
  echo
} >> "$BENCH_MD"

alt_run startup "Rscript -e 'library(tolp)'"
echo "R start-up baseline: \`Rscript -e 'library(tolp)'\` takes $(alt_median startup 1) s (median), peak $(alt_peak startup 1) MiB." >> "$BENCH_MD"
echo >> "$BENCH_MD"
md_header

# 1. paired, gz -> gz
warm "$g1" "$g2"
fastp_pe="fastp -w $t8 -i '$g1' -I '$g2' -o '$o/o1.fastq.gz' -O '$o/o2.fastq.gz' --detect_adapter_for_pe"
fastp_pe+=" --cut_tail --cut_tail_window_size 1 --cut_tail_mean_quality 20 -l 15 -Q -G"
fastp_pe+=" -j '$o/fastp.json' -h '$o/fastp.html'"
tolp_pe=$(tolp "tolp_preprocess(c('$g1', '$g2'), c('$o/o1.fastq.gz', '$o/o2.fastq.gz'), quality_cutoff = 20, min_length = 15, threads = $t8)")
alt_run pe "$tolp_pe" "$fastp_pe" "$fastp_pe --dont_eval_duplication"
alt_md_row "1. paired, gz → gz, N=$t8" pe 1 2
alt_md_row "1. paired, gz → gz, N=$t8, fastp without duplication estimate" pe 1 3

# 2. single-end, plain -> plain
warm "$r1"
cutadapt_se="cutadapt -j 1 -a $ADAPTER -q 20 -m 15 -o '$o/out.fastq' '$r1'"
tolp_se=$(tolp "tolp_preprocess('$r1', '$o/out.fastq', adapter = '$ADAPTER', quality_cutoff = 20, min_length = 15, threads = 1)")
alt_run se "$tolp_se" "$cutadapt_se"
alt_md_row "2. single-end R1, plain → plain, N=1" se 1 2

# What the timed commands wrote: one more run of each, outputs counted.
count_fastq() {  # count_fastq FILE...: "reads bases" over the files
  local f
  for f in "$@"; do
    case $f in *.gz) pigz -dc "$f" ;; *) cat "$f" ;; esac
  done | awk 'NR % 4 == 2 { n++; b += length($0) } END { printf "%d %d\n", n, b }'
}
written_row() {  # written_row JOB TOOL COMMAND INPUT_READS OUTPUT...
  local job=$1 tool=$2 cmd=$3 reads_in=$4 n b
  shift 4
  rm -rf "$o" && mkdir -p "$o"
  bash -c "$cmd" > /dev/null 2>&1 || echo "FAILED: $cmd" >&2
  read -r n b < <(count_fastq "$@")
  rm -rf "$o"
  printf '| %s | %s | %d | %.2f %% | %d | %.1f |\n' "$job" "$tool" "$n" \
    "$(awk -v n="$n" -v r="$reads_in" 'BEGIN { print 100 * n / r }')" "$b" \
    "$(awk -v n="$n" -v b="$b" 'BEGIN { print (n ? b / n : 0) }')" >> "$BENCH_MD"
}
{
  echo
  echo "## What each wrote"
  echo
  echo "One more run of the commands above; reads and bases in the outputs (both mates for pairs)."
  echo
  echo "| job | tool | reads out | of reads in | bases out | mean length |"
  echo "|---|---|---:|---:|---:|---:|"
} >> "$BENCH_MD"
written_row "1. paired" tolp "$tolp_pe" $((2 * PAIRS)) "$o/o1.fastq.gz" "$o/o2.fastq.gz"
written_row "1. paired" fastp "$fastp_pe" $((2 * PAIRS)) "$o/o1.fastq.gz" "$o/o2.fastq.gz"
written_row "2. single-end" tolp "$tolp_se" "$PAIRS" "$o/out.fastq"
written_row "2. single-end" cutadapt "$cutadapt_se" "$PAIRS" "$o/out.fastq"

# 3. agreement with cutadapt on the first AGREE_READS reads of R1
head -n $((4 * AGREE_READS)) "$r1" > "$agree/in.fastq"
agree_reads=$(($(wc -l < "$agree/in.fastq") / 4))
cutadapt_agree="cutadapt -j 1 -a $ADAPTER -q 20 --minimum-length 0 -o '$agree/cutadapt.fastq' '$agree/in.fastq'"
tolp_agree=$(tolp "tolp_preprocess('$agree/in.fastq', '$agree/tolp.fastq', adapter = '$ADAPTER', quality_cutoff = 20, min_length = 0, threads = 1)")
bash -c "$cutadapt_agree" > /dev/null 2>&1 || { echo "FAILED: $cutadapt_agree" >&2; ALT_FAILED=1; }
bash -c "$tolp_agree" > /dev/null 2>&1 || { echo "FAILED: $tolp_agree" >&2; ALT_FAILED=1; }

# Trimmed length per read name (the name's first word), tolp's minus
# cutadapt's, counted in classes; reads missing from one output are counted.
length_differences() {  # length_differences TOLP_FASTQ CUTADAPT_FASTQ
  awk '
    FNR % 4 == 1 { name = substr($1, 2) }
    FNR % 4 == 2 {
      if (FILENAME == ARGV[1]) { len[name] = length($0); next }
      n_cut++
      if (!(name in len)) { only_cut++; next }
      d = len[name] - length($0); delete len[name]
      if (d < -3) c["< -3"]++; else if (d > 3) c["> 3"]++; else c[d]++
    }
    END {
      both = n_cut - only_cut
      for (k in len) only_tolp++
      split("< -3,-3,-2,-1,0,1,2,3,> 3", order, ",")
      for (i = 1; i <= 9; i++) {
        k = order[i]
        printf "| %s | %d | %.3f %% |\n", k, c[k], (both ? 100 * c[k] / both : 0)
      }
      printf "| only in cutadapt output | %d | |\n", only_cut
      printf "| only in tolp output | %d | |\n", only_tolp
      printf "EQUAL %d %d\n", c[0], both
    }' "$1" "$2"
}
diffs=$(length_differences "$agree/tolp.fastq" "$agree/cutadapt.fastq")
read -r _ equal both < <(grep '^EQUAL' <<< "$diffs")
{
  echo
  echo "## Agreement with cutadapt (single-end, first $agree_reads reads of R1)"
  echo
  echo "Commands (no length filter, so every read is in both outputs):"
  echo "$(show_cmd "$tolp_agree" | sed "s|$agree/|agree/|g")"
  echo "and $(show_cmd "$cutadapt_agree" | sed "s|$agree/|agree/|g")."
  echo
  echo "Same trimmed length: **$equal of $both reads ($(awk -v e="$equal" -v b="$both" 'BEGIN { printf "%.3f", b ? 100 * e / b : 0 }') %)**."
  echo
  echo "| tolp length - cutadapt length | reads | of reads in both |"
  echo "|---|---:|---:|"
  grep -v '^EQUAL' <<< "$diffs"
} >> "$BENCH_MD"

# fastp's 3' quality trimming against cutadapt's, quality only, on the same
# reads: the window of 1 used in job 1 and fastp's default window of 4.
bash -c "cutadapt -j 1 -q 20 -o '$agree/q_cutadapt.fastq' '$agree/in.fastq'" > /dev/null 2>&1
quality_match() {  # quality_match WINDOW: % of reads fastp trims as cutadapt does
  fastp -w 1 -i "$agree/in.fastq" -o "$agree/q_fastp.fastq" -A -G -Q -L --cut_tail \
    --cut_tail_window_size "$1" --cut_tail_mean_quality 20 -j /dev/null -h /dev/null 2> /dev/null
  length_differences "$agree/q_fastp.fastq" "$agree/q_cutadapt.fastq" |
    awk '/^EQUAL/ { printf "%.2f", $3 ? 100 * $2 / $3 : 0 }'
}
match_w1=$(quality_match 1)
match_w4=$(quality_match 4)

cat >> "$BENCH_MD" <<NOTES

Where the jobs differ:
- Read-through: a pair runs into its adapters when its insert is shorter than 150 bases; at mean $INSERT_MEAN and
  sd $INSERT_SD that is the share in the inputs table (\`INSERT_MEAN=185\` makes it about a third).
- fastp's quality trimming is \`--cut_tail --cut_tail_window_size 1 --cut_tail_mean_quality 20\`: it drops 3' bases
  below 20 one at a time and stops at the first good one. tolp and cutadapt trim to the minimum of the running sum of
  (quality - 20) from the 3' end, so a good base inside a poor tail does not stop them. Quality trimming alone on
  the reads of the agreement check: fastp with this window leaves $match_w1 % of the reads as long as \`cutadapt -q 20\`
  does, with its default window of 4 $match_w4 %.
- fastp \`-Q\` switches off its quality filter, which also holds its N limit (\`-n\`, default 5): tolp has neither
  (\`max_n = Inf\`). \`-G\` switches off poly-G trimming (tolp: \`poly_g = FALSE\`); fastp would only switch it on
  by itself for NextSeq and NovaSeq read names. fastp's low-complexity filter is off by default.
- Adapters of pairs: tolp finds them from the mates' overlap only; fastp does that too and, with
  \`--detect_adapter_for_pe\`, also searches a sequence it detected from the first reads for the pairs that do not overlap.
- fastp estimates duplication and writes JSON and HTML reports; the third contender of job 1 drops the estimate.
  tolp writes no report here (\`report = NULL\`).
- Compression: each tool at its default gzip level (fastp 4); output bytes per run are in \`preprocess_runs.tsv\`.
- A pair is dropped when either mate is shorter than 15 after trimming, by both tools.
- cutadapt and tolp search the adapter with error rate 0.1 and minimum overlap 3 (both defaults), after quality
  trimming.
NOTES

cat "$BENCH_MD"
[ "$ALT_FAILED" = 0 ] || { echo "some runs failed: see NA above" >&2; exit 1; }
