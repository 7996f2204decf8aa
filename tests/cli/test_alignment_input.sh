# SAM, BAM and CRAM inputs (made by samtools, when it is there): read as
# the FASTQ they came from, by their ending, by their content under a
# FASTQ name, and from standard input or a named pipe.

if command -v samtools > /dev/null; then
  alignment_fastq="$work/alignment_r1.fastq"
  # samtools import keeps names up to the first space.
  gzip -dc "$R1" | awk 'NR % 4 == 1 { print $1; next } { print }' > "$alignment_fastq"
  samtools import -0 "$alignment_fastq" -o "$work/alignment.bam" 2> /dev/null
  samtools view -C -o "$work/alignment.cram" "$work/alignment.bam"
  samtools view -h -o "$work/alignment.sam" "$work/alignment.bam"
  cp "$work/alignment.bam" "$work/alignment_bam_named.fastq"
  cp "$work/alignment.cram" "$work/alignment_cram_named.fastq"

  alignment_converts() {
    local input=$1 output=$2 threads=$3
    rm -f "$work/$output"
    "$tolp" convert "$input" -o "$work/$output" --threads "$threads" || return 1
    case $output in
      *.gz) cmp "$alignment_fastq" <(gzip -dc "$work/$output") ;;
      *) cmp "$alignment_fastq" "$work/$output" ;;
    esac
  }
  while read -r input output threads; do
    check "alignment input: $input to $output --threads $threads" \
      alignment_converts "$work/$input" "$output" "$threads"
  done <<'CASES'
alignment.bam from_bam.fastq 1
alignment.bam from_bam.fastq.gz 4
alignment.cram from_cram.fastq 1
alignment.cram from_cram.fastq 4
alignment.sam from_sam.fastq 2
alignment_bam_named.fastq from_named_bam.fastq 1
alignment_cram_named.fastq from_named_cram.fastq 3
CASES

  alignment_through_stream() {
    convert_through_stream "$1" "$2" "$3" "$work/streamed_alignment.fastq" || return 1
    cmp "$alignment_fastq" "$work/streamed_alignment.fastq"
  }
  while read -r via file threads; do
    check "alignment on a stream: $via $file --threads $threads" \
      alignment_through_stream "$via" "$work/$file" "$threads"
  done <<'CASES'
- alignment.bam 1
- alignment.bam 4
- alignment.cram 1
- alignment.cram 4
/dev/stdin alignment.bam 2
alignment.pipe alignment.cram 1
alignment.pipe alignment.bam 4
CASES

  # Tags written by samtools from a FASTQ's comments come back as that
  # comment, byte for byte.
  tags_come_back() {
    printf '@r1\tBC:Z:ACGT\tRX:Z:TTGG\nACGTA\n+\nIIIII\n@r2\tRX:Z:CC\nGG\n+\nII\n@r3\nT\n+\nI\n' \
      > "$work/tagged.fastq"
    samtools import -T '*' -0 "$work/tagged.fastq" -o "$work/tagged.bam" 2> /dev/null || return 1
    "$tolp" convert "$work/tagged.bam" -o "$work/tagged_back.fastq" &&
      cmp "$work/tagged.fastq" "$work/tagged_back.fastq"
  }
  # A cut BAM fails as a damaged input (status 4) and leaves no output.
  cut_bam_fails() {
    local size status=0
    size=$(stat -c %s "$work/alignment.bam")
    head -c $((size - 28)) "$work/alignment.bam" > "$work/cut.bam"
    "$tolp" convert "$work/cut.bam" -o "$work/from_cut.fastq" 2> "$work/cut.err" || status=$?
    [ "$status" -eq 4 ] && grep -qF "$work/cut.bam" "$work/cut.err" && [ ! -e "$work/from_cut.fastq" ]
  }
  check "BAM tags come back as the FASTQ comment" tags_come_back
  check "a cut BAM fails naming it" cut_bam_fails
fi
