# "-" reads standard input and writes standard output as plain FASTQ.

plain_r1="$work/streams_r1.fastq"
gzip -dc "$R1" > "$plain_r1"

pipe_through() {
  gzip -dc "$R1" | "$tolp" convert - -o - > "$work/piped.fastq" && cmp "$plain_r1" "$work/piped.fastq"
}
# A regular file on standard input keeps its compressed format.
redirected_gzip_input() {
  "$tolp" convert - -o "$work/redirected.tolp" < "$R1" &&
    "$tolp" convert "$work/redirected.tolp" -o "$work/redirected.fastq" &&
    cmp "$plain_r1" "$work/redirected.fastq"
}
# Appending to a file with >> keeps what was there before, and counts go
# to standard error so the reads stay clean.
appended_output() {
  echo "kept line" > "$work/appended.fastq"
  "$tolp" filter "$R1" -o - >> "$work/appended.fastq" 2> "$work/appended.err" || return 1
  cmp <(echo "kept line"; cat "$plain_r1") "$work/appended.fastq" &&
    grep -q $'^kept\t2000$' "$work/appended.err"
}
# Paired: R1 from standard input, R2 from a file. The program stops
# reading once it has its three reads, so gzip may die of SIGPIPE, as it
# would feeding head.
paired_from_stdin() {
  { gzip -dc "$R1" || [ $? -eq 141 ]; } | "$tolp" slice - "$R2" -o - "$work/sliced_r2.fastq" --head 3 > "$work/sliced_r1.fastq" &&
    cmp <(head -n 12 "$plain_r1") "$work/sliced_r1.fastq" &&
    cmp <(gzip -dc "$R2" | head -n 12) "$work/sliced_r2.fastq"
}

check "stdin to stdout" pipe_through
check "regular file on stdin" redirected_gzip_input
check "stdout appended with >>" appended_output
check "stdin paired with a file" paired_from_stdin

# Standard input and named pipes are read as their first bytes show
# (gzip, Zstandard, else plain FASTQ), whatever their name, without losing
# the bytes looked at: FILE is fed through VIA ("-", /dev/stdin, or a
# named pipe called NAME) and must come out as R1's plain text.
zstd -q -c "$plain_r1" > "$work/streams_r1.zst"
read_through_stream() {
  convert_through_stream "$1" "$2" "$3" "$work/streamed.fastq" || return 1
  cmp "$plain_r1" "$work/streamed.fastq"
}
while read -r via file threads; do
  file=${file//\{R1\}/$R1}
  file=${file//\{ZSTD\}/$work/streams_r1.zst}
  file=${file//\{PLAIN\}/$plain_r1}
  check "content of a stream: $via $(basename "$file") --threads $threads" \
    read_through_stream "$via" "$file" "$threads"
done <<'CASES'
- {R1} 1
- {R1} 4
- {ZSTD} 1
- {ZSTD} 3
- {PLAIN} 2
/dev/stdin {R1} 2
/dev/stdin {ZSTD} 1
reads.pipe {R1} 1
reads.pipe {ZSTD} 2
reads.pipe {PLAIN} 1
named.fastq.gz {R1} 2
named.fastq.zst {ZSTD} 1
CASES

# A .tolp container has to be a file: on a stream it is refused by name
# (status 3), not read as text; a stream too short for any signature is
# FASTQ, and an empty one holds no reads.
tolp_on_stream_refused() {
  "$tolp" convert "$R1" -o "$work/stream.tolp" || return 1
  local status=0
  cat "$work/stream.tolp" | "$tolp" convert - -o "$work/from_stream.fastq" 2> "$work/stream.err" ||
    status=$?
  [ "$status" -eq 3 ] && grep -q "a .tolp file cannot be read from a stream" "$work/stream.err" &&
    [ ! -e "$work/from_stream.fastq" ]
}
short_streams() {
  printf '' | "$tolp" convert - -o "$work/empty.fastq" && [ ! -s "$work/empty.fastq" ] || return 1
  local status=0
  printf '@' | "$tolp" convert - -o "$work/short.fastq" 2> /dev/null || status=$?
  [ "$status" -eq 4 ]
}
check "a .tolp on standard input is refused" tolp_on_stream_refused
check "empty and short streams" short_streams

# "-o - -": both mates on standard output, interleaved (each R1 record,
# then its R2), byte for byte what the run writes when both outputs name
# one file; the counts then go to standard error.
interleaved_on_stdout() {
  local command=$1 options=$2
  local -a words
  read -r -a words <<< "$options"
  rm -f "$work/interleaved.fastq"
  "$tolp" "$command" "$R1" "$R2" "${words[@]//\{OUTS\}/-}" > "$work/interleaved_stdout.fastq" \
    2> "$work/interleaved.err" || { cat "$work/interleaved.err"; return 1; }
  "$tolp" "$command" "$R1" "$R2" "${words[@]//\{OUTS\}/$work/interleaved.fastq}" \
    > "$work/interleaved.tsv" || return 1
  [ -s "$work/interleaved.fastq" ] && cmp "$work/interleaved.fastq" "$work/interleaved_stdout.fastq" &&
    cmp <(tail -n +1 "$work/interleaved.tsv") "$work/interleaved.err"
}
while IFS='|' read -r command options; do
  check "interleaved mates on standard output: $command $options" \
    interleaved_on_stdout "$command" "$options"
done <<'CASES'
convert|-o {OUTS} {OUTS}
filter|-o {OUTS} {OUTS} --min-mean-quality 30
slice|-o {OUTS} {OUTS} --head 7
downsample|-o {OUTS} {OUTS} --amount 0.3 --threads 2
trim-5p|-o {OUTS} {OUTS} -a AACCGGTT ACACGTGT
preprocess|-o {OUTS} {OUTS} --adapter AGATCGGAAGAGC --min-length 140 --threads 2
merge|-o /dev/null --unmerged {OUTS} {OUTS} --min-overlap 40
CASES

# FASTA on a stream (plain, gzip or Zstandard) is read as FASTA: it goes to
# a FASTA output, and an output that keeps qualities refuses it (status 2)
# instead of writing records without them.
stream_fasta="$work/streams_r1.fa"
gzip -dc "$R1" | awk 'NR % 4 == 1 { print ">" substr($0, 2) } NR % 4 == 2' > "$stream_fasta"
gzip -c "$stream_fasta" > "$stream_fasta.gz"
zstd -q -c "$stream_fasta" > "$stream_fasta.zst"
fasta_through_stream() {
  convert_through_stream "$1" "$2" "$3" "$work/streamed.fa" || return 1
  cmp "$stream_fasta" "$work/streamed.fa"
}
# The operations that read qualities, and the outputs that keep them,
# refuse a FASTA stream as they refuse a FASTA path, in both engines.
fasta_stream_refused() {
  local file=$1 threads=$2 status=0
  shift 2
  rm -rf "$work/refused" && mkdir -p "$work/refused"
  cat "$file" | (cd "$work/refused" && "$tolp" "$@" --threads "$threads") \
    > /dev/null 2> "$work/refused.err" || status=$?
  [ "$status" -eq 2 ] || { echo "status $status"; cat "$work/refused.err"; return 1; }
  grep -q "needs base qualities, and a FASTA input has no qualities: /dev/stdin" \
    "$work/refused.err" || { cat "$work/refused.err"; return 1; }
  [ -z "$(ls -A "$work/refused")" ]
}
while read -r via file threads; do
  check "FASTA on a stream: $via $(basename "$file") --threads $threads" \
    fasta_through_stream "$via" "$work/$file" "$threads"
done <<'CASES'
- streams_r1.fa 1
- streams_r1.fa 4
- streams_r1.fa.gz 1
- streams_r1.fa.gz 4
- streams_r1.fa.zst 1
- streams_r1.fa.zst 4
/dev/stdin streams_r1.fa 2
reads.pipe streams_r1.fa.gz 1
CASES
while IFS='|' read -r file threads arguments; do
  # shellcheck disable=SC2086
  check "FASTA on a stream refused: $file $arguments --threads $threads" \
    fasta_stream_refused "$work/$file" "$threads" $arguments
done <<'CASES'
streams_r1.fa|1|convert - -o out.fastq
streams_r1.fa.gz|4|convert - -o out.fastq.gz
streams_r1.fa.zst|1|convert - -o out.tolp
streams_r1.fa|1|filter - -o out.fa
streams_r1.fa.gz|4|filter - -o out.fa
streams_r1.fa|1|summary -
streams_r1.fa|4|summary - --detail
streams_r1.fa|2|preprocess - -o out.fa --adapter AGATCGGAAGAGC
CASES
