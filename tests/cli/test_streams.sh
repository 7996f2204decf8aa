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
