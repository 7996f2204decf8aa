# Long mates (1 kb, 100 kb, 1 Mb) through preprocessing in a child whose
# address space is limited: a pair whose insert is shorter than its mates
# is cut by the mates' overlap at exactly the insert, a pair of a longer
# fragment passes whole. The limit is far below what keeping a table per
# base of a megabase read would take; where `ulimit -v` cannot be set the
# cases are skipped, with the reason.

long="$work/long"
mkdir -p "$long"
# The child's limit, KiB of address space: the program needs about a
# quarter of it for these reads.
long_read_limit=524288

# random_bases N SEED: N random bases on one line.
random_bases() {
  awk -v n="$1" -v seed="$2" 'BEGIN {
    srand(seed)
    for (i = 0; i < n; i++) printf "%s", substr("ACGT", int(rand() * 4) + 1, 1)
    print "" }'
}
reverse_complement() { rev | tr ACGT TGCA; }
# with_substitutions EVERY: the line with every EVERY-th base changed.
with_substitutions() {
  awk -v every="$1" '{
    for (i = 1; i <= length($0); i += every) {
      piece = substr($0, i, every)
      if (length(piece) == every) {
        b = substr(piece, every, 1)
        piece = substr(piece, 1, every - 1) (b == "A" ? "C" : "A")
      }
      printf "%s", piece
    }
    print "" }'
}
qualities_for() { tr 'ACGTN' 'IIIII'; }

# long_pairs SIZE: $long/SIZE_R{1,2}.fastq with two pairs of SIZE-base
# mates, and $long/SIZE_expected_R{1,2}.fastq with what preprocessing must
# write. Pair 1 reads through an insert of 3/5 of SIZE into adapters, with
# a substitution every 97 bases of R2's insert; pair 2 reads a fragment of
# twice SIZE from both ends.
long_pairs() {
  local size=$1 insert=$(($1 * 3 / 5)) fragment mate1 mate2
  local rest=$((size - insert - 33))
  fragment=$(random_bases "$insert" "$size")
  mate1="$fragment"AGATCGGAAGAGCACACGTCTGAACTCCAGTCA$(random_bases "$rest" 1)
  mate2=$(printf '%s\n' "$fragment" | reverse_complement | with_substitutions 97)AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT$(random_bases "$rest" 2)
  local whole whole1 whole2
  whole=$(random_bases $((2 * size)) $((size + 1)))
  whole1=${whole:0:size}
  whole2=$(printf '%s\n' "${whole:size}" | reverse_complement)
  local m
  for m in 1 2; do
    local read="mate$m" kept
    kept=${!read}
    {
      printf '@through/%s\n%s\n+\n' "$m" "${kept}"
      printf '%s\n' "${kept}" | qualities_for
      eval "kept=\$whole$m"
      printf '@whole/%s\n%s\n+\n' "$m" "${kept}"
      printf '%s\n' "${kept}" | qualities_for
    } > "$long/${size}_R$m.fastq"
    awk -v insert="$insert" 'NR == 2 || NR == 4 { $0 = substr($0, 1, insert) } { print }' \
      "$long/${size}_R$m.fastq" > "$long/${size}_expected_R$m.fastq"
  done
}

# preprocess_long_pairs SIZE THREADS: preprocessing of the pairs, under
# the limit, writes what was expected.
preprocess_long_pairs() {
  local size=$1 threads=$2 out="$long/out_$1_$2"
  mkdir -p "$out"
  (
    ulimit -v "$long_read_limit" &&
      "$tolp" preprocess "$long/${size}_R1.fastq" "$long/${size}_R2.fastq" \
        -o "$out/R1.fastq" "$out/R2.fastq" --threads "$threads" > "$out/counts.tsv"
  ) || return 1
  cmp "$long/${size}_expected_R1.fastq" "$out/R1.fastq" &&
    cmp "$long/${size}_expected_R2.fastq" "$out/R2.fastq" &&
    grep -q $'^trimmed_reads\tread_through\tR1\t1$' "$out/counts.tsv" &&
    grep -q $'^trimmed_reads\tread_through\tR2\t1$' "$out/counts.tsv"
}

if ! (ulimit -v "$long_read_limit") 2> /dev/null; then
  echo "SKIP: long reads under a memory limit: ulimit -v cannot be set here"
else
  for size in 1000 100000 1000000; do
    long_pairs "$size"
    for threads in 1 3; do
      check "preprocessing $size-base mates at $threads threads under $long_read_limit KiB" \
        preprocess_long_pairs "$size" "$threads"
    done
  done
fi

# Every subcommand on mates of 1 kb, 100 kb, 1 Mb and 10 Mb, at the
# default block size and under 1 GiB of address space: conversions come
# back byte for byte, the others keep every read.
every_command_limit=1048576
long_mates() {
  local m megabase
  for m in 1 2; do
    megabase=$(random_bases 1000000 $((m + 10)))
    {
      local size
      for size in 1000 100000 1000000; do
        printf '@long%s/%s\n%s\n+\n' "$size" "$m" "${megabase:0:size}"
        printf '%s\n' "${megabase:0:size}" | qualities_for
      done
      printf '@long10000000/%s\n' "$m"
      for _ in 1 2 3 4 5 6 7 8 9 10; do printf '%s' "$megabase"; done
      printf '\n+\n'
      for _ in 1 2 3 4 5 6 7 8 9 10; do printf '%s' "$megabase"; done | qualities_for
      echo
    } > "$long/mates_R$m.fastq"
  done
}

# under_limit COMMAND...: COMMAND in a child limited to every_command_limit.
under_limit() { (ulimit -v "$every_command_limit" && "$@"); }

# round_trip ENDING: R1 and R2 to ENDING and back, byte for byte.
round_trip() {
  local out="$long/every/trip" r1="$long/mates_R1.fastq" r2="$long/mates_R2.fastq"
  mkdir -p "$out"
  under_limit "$tolp" convert "$r1" "$r2" -o "$out/a$1" "$out/b$1" &&
    under_limit "$tolp" convert "$out/a$1" "$out/b$1" -o "$out/a.fastq" "$out/b.fastq" &&
    cmp "$r1" "$out/a.fastq" && cmp "$r2" "$out/b.fastq"
}

# keeps_every_read COUNT_FILE READS ARGUMENTS...: the subcommand runs under
# the limit in $long/every and COUNT_FILE then holds READS reads.
keeps_every_read() {
  local counted=$1 reads=$2
  shift 2
  mkdir -p "$long/every"
  (cd "$long/every" && under_limit "$tolp" "$@" > "$long/every/stdout") &&
    [ "$(awk 'END { print NR / 4 }' "$long/every/$counted")" = "$reads" ]
}

if (ulimit -v "$every_command_limit") 2> /dev/null; then
  long_mates
  R1L="$long/mates_R1.fastq"
  R2L="$long/mates_R2.fastq"
  for ending in .fastq.gz .fastq.zst .tolp; do
    check "1 kb to 10 Mb mates through $ending and back under $every_command_limit KiB" \
      round_trip "$ending"
  done
  while IFS='|' read -r counted reads arguments; do
    arguments=${arguments//\{R1\}/$R1L}
    arguments=${arguments//\{R2\}/$R2L}
    # shellcheck disable=SC2086
    check "1 kb to 10 Mb mates: $arguments under $every_command_limit KiB" \
      keeps_every_read "$counted" "$reads" $arguments
  done <<'CASES'
f2.fastq|4|filter {R1} {R2} -o f1.fastq f2.fastq --threads 3
d_NO_MATCH.fastq|4|demux {R1} -o d_{barcode}.fastq -b ACGTACGTAC --threads 3
p2.fastq|4|preprocess {R1} {R2} -o p1.fastq p2.fastq --no-adapter --threads 3
c.fastq|8|concat {R1} {R2} -o c.fastq --threads 3
s2.fastq|4|slice {R1} {R2} -o s1.fastq s2.fastq --head 4
ds.fastq|4|downsample {R1} -o ds.fastq --amount 1
k__chunk0.fastq|4|chunk {R1} -o k_ --chunk-size 10 --suffix fastq
CASES
  summary_of_long_mates() {
    under_limit "$tolp" summary "$R1L" "$R2L" --threads 3 > "$long/every/summary.tsv" &&
      grep -q 10000000 "$long/every/summary.tsv"
  }
  check "1 kb to 10 Mb mates: summary under $every_command_limit KiB" summary_of_long_mates
else
  echo "SKIP: every subcommand on long reads: ulimit -v cannot be set here"
fi
