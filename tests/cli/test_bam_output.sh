# Unaligned BAM output from the program: single reads and a pair into one
# BAM, read back by samtools (skipped when it is missing); the bytes are the
# R package's.

bam_of_single_reads() {
  "$tolp" convert "$R1" -o "$work/single.bam" --threads 3 || return 1
  Rscript -e 'tolp::tolp_convert(commandArgs(TRUE)[1], commandArgs(TRUE)[2])' \
    "$R1" "$work/r_single.bam" || return 1
  cmp "$work/single.bam" "$work/r_single.bam" || return 1
  command -v samtools > /dev/null || return 0
  samtools view "$work/single.bam" | awk -F '\t' '$2 != 4 { exit 1 }' || return 1
  # Names, comments (kept as CO), sequences and qualities come back.
  samtools fastq -T CO "$work/single.bam" 2> /dev/null |
    awk 'NR % 4 == 1 { sub(/\tCO:Z:/, " ") } { print }' > "$work/single_back.fastq"
  cmp <(gzip -dc "$R1") "$work/single_back.fastq"
}

bam_of_a_pair() {
  "$tolp" convert "$R1" "$R2" -o "$work/pair.bam" "$work/pair.bam" --threads 2 || return 1
  command -v samtools > /dev/null || return 0
  [ "$(samtools view "$work/pair.bam" | cut -f2 | sort | uniq -c | awk '{ print $2 ":" $1 }' |
       tr '\n' ' ')" = "141:2000 77:2000 " ] || return 1
  samtools flagstat "$work/pair.bam" | grep -q '^2000 + 0 read1' || return 1
  samtools fastq -n -T CO -1 "$work/pair_1.fastq" -2 "$work/pair_2.fastq" "$work/pair.bam" \
    2> /dev/null || return 1
  for m in 1 2; do
    local input=$R1
    [ "$m" = 2 ] && input=$R2
    awk 'NR % 4 == 1 { sub(/\tCO:Z:/, " ") } { print }' "$work/pair_$m.fastq" |
      cmp <(gzip -dc "$input") - || return 1
  done
}

check "FASTQ to BAM: single reads" bam_of_single_reads
check "FASTQ to BAM: a pair into one BAM" bam_of_a_pair

# A name that no BAM record holds fails the run as a format fault (status
# 4) naming the read, and leaves no file.
bam_refuses_a_long_name() {
  local name status=0
  name=$(printf 'n%.0s' $(seq 255))
  printf '@ok\nA\n+\nI\n@%s c\nA\n+\nI\n' "$name" > "$work/long_name.fastq"
  "$tolp" convert "$work/long_name.fastq" -o "$work/long_name.bam" --threads 2 \
    2> "$work/long_name.err" || status=$?
  [ "$status" -eq 4 ] || { echo "status $status"; return 1; }
  grep -qF "cannot be a BAM read name: $name (writing $work/long_name.bam)" \
    "$work/long_name.err" || { cat "$work/long_name.err"; return 1; }
  [ -z "$(find "$work" -name 'long_name.bam*')" ]
}
check "FASTQ to BAM: a name over 254 bytes is refused" bam_refuses_a_long_name
