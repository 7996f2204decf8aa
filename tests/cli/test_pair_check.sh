# Mates out of step: filter, demux and summary fail with status 4, the
# record on standard error and no output left behind, at one thread and
# at several; --no-check-pairs pairs reads by position as before. Uses
# fails_cleanly from test_failures.sh.

pairs="$work/pairs"
mkdir -p "$pairs"
# fastq_of NAME...: one record of four bases per name.
fastq_of() {
  local name
  for name in "$@"; do printf '@%s\nACGT\n+\nIIII\n' "$name"; done
}
fastq_of r1/1 r2/1 r3/1 r4/1 > "$pairs/R1.fastq"
fastq_of r1/2 r3/2 r4/2 r5/2 > "$pairs/shifted_R2.fastq"
fastq_of r1/2 r2/2 r3/2 > "$pairs/short_R2.fastq"
fastq_of 'M1:5:FC:1:1101:10:20 1:N:0:ACGT' 'M1:5:FC:1:1101:10:21 1:N:0:ACGT' > "$pairs/casava_R1.fastq"
fastq_of 'M1:5:FC:1:1101:10:20 2:N:0:ACGT' 'M1:5:FC:1:1101:10:21 2:N:0:ACGT' > "$pairs/casava_R2.fastq"

shifted_message="mates out of step at record 2: \"r2/1\" in $pairs/R1.fastq and \"r3/2\" in $pairs/shifted_R2.fastq"
short_message="mates out of step at record 4: $pairs/short_R2.fastq has ended but $pairs/R1.fastq goes on"

# passes_in FOLDER ARGUMENT...: the program succeeds, run in a new FOLDER.
passes_in() {
  local folder=$1
  shift
  mkdir -p "$folder" && (cd "$folder" && "$tolp" "$@" > /dev/null)
}

# What each subcommand takes after its two inputs.
declare -A mate_outputs=(
  [filter]="-o a.fastq b.fastq.gz"
  [demux]="-o a_{barcode}.fastq b_{barcode}.fastq -b ACGT"
  [summary]=""
)

for subcommand in filter demux summary; do
  for threads in 1 4; do
    # shellcheck disable=SC2086
    check "$subcommand of a shifted R2 at $threads threads fails" fails_cleanly 4 "$shifted_message" \
      $subcommand "$pairs/R1.fastq" "$pairs/shifted_R2.fastq" ${mate_outputs[$subcommand]} --threads $threads
    # shellcheck disable=SC2086
    check "$subcommand of a short R2 at $threads threads fails" fails_cleanly 4 "$short_message" \
      $subcommand "$pairs/R1.fastq" "$pairs/short_R2.fastq" ${mate_outputs[$subcommand]} --threads $threads
  done
  # shellcheck disable=SC2086
  check "$subcommand of Casava mates passes" passes_in "$pairs/casava_$subcommand" \
    $subcommand "$pairs/casava_R1.fastq" "$pairs/casava_R2.fastq" ${mate_outputs[$subcommand]}
done

# Without the check the shifted pair is paired by position, and a short
# R2 gives only the excess-read warning.
unchecked_shifted_filter() {
  "$tolp" filter "$pairs/R1.fastq" "$pairs/shifted_R2.fastq" -o "$pairs/u1.fastq" "$pairs/u2.fastq" \
    --no-check-pairs > "$pairs/unchecked.tsv" &&
    grep -q $'^kept\t4$' "$pairs/unchecked.tsv" &&
    cmp "$pairs/R1.fastq" "$pairs/u1.fastq" && cmp "$pairs/shifted_R2.fastq" "$pairs/u2.fastq"
}
unchecked_short_summary() {
  "$tolp" summary "$pairs/R1.fastq" "$pairs/short_R2.fastq" --no-check-pairs --threads 4 \
    > "$pairs/unchecked_summary.tsv" 2> "$pairs/unchecked_summary.err" &&
    grep -q $'^R1\tbasic_stats\tNA\ttotal_sequences\t3$' "$pairs/unchecked_summary.tsv" &&
    grep -q "^tolp: warning: .*excess reads" "$pairs/unchecked_summary.err"
}
check "filter --no-check-pairs pairs by position" unchecked_shifted_filter
check "summary --no-check-pairs of a short R2 warns" unchecked_short_summary
