# Phred+64 inputs: found from their first records or given with
# --quality-encoding, written as Phred+33; a byte below Phred+64 fails with
# status 4 naming the file and the line; a bad name is an argument error.

# Twelve records of R1 with their qualities at Phred+33 and at Phred+64.
gzip -dc "$R1" | head -n 48 > "$work/enc_p33.fastq"
perl -pe 'if ($. % 4 == 0) { chomp; $_ = join("", map { chr(ord($_) + 31) } split //) . "\n" }' \
  "$work/enc_p33.fastq" > "$work/enc_p64.fastq"

phred64_written_as_phred33() {
  local encoding
  for encoding in auto phred64; do
    "$tolp" convert "$work/enc_p64.fastq" -o "$work/enc_out_$encoding.fastq" \
      --quality-encoding "$encoding" || return 1
    cmp "$work/enc_p33.fastq" "$work/enc_out_$encoding.fastq" || return 1
  done
  # The default is auto, also for a stream on standard input.
  "$tolp" convert - -o "$work/enc_out_stdin.fastq" < "$work/enc_p64.fastq" &&
    cmp "$work/enc_p33.fastq" "$work/enc_out_stdin.fastq"
}
phred33_keeps_the_bytes() {
  "$tolp" convert "$work/enc_p64.fastq" -o "$work/enc_out_kept.fastq.gz" \
    --quality-encoding phred33 &&
    cmp "$work/enc_p64.fastq" <(gzip -dc "$work/enc_out_kept.fastq.gz")
}
# A summary reads the converted qualities: the same table as for Phred+33.
summaries_agree() {
  "$tolp" summary "$work/enc_p33.fastq" > "$work/enc_summary33.tsv" &&
    "$tolp" summary "$work/enc_p64.fastq" > "$work/enc_summary64.tsv" &&
    "$tolp" summary "$work/enc_p64.fastq" --phred64 > "$work/enc_summary64_flag.tsv" &&
    cmp "$work/enc_summary33.tsv" "$work/enc_summary64.tsv" &&
    cmp "$work/enc_summary33.tsv" "$work/enc_summary64_flag.tsv"
}
check "a Phred+64 file is written as Phred+33 (auto and phred64)" phred64_written_as_phred33
check "--quality-encoding phred33 keeps the bytes" phred33_keeps_the_bytes
check "a summary of a Phred+64 file is that of its Phred+33 twin" summaries_agree
check "a Phred+33 file given as Phred+64 fails at its first low byte" fails_cleanly 4 \
  "FASTQ quality character '.*' is below the Phred+64 range; the input is read as Phred+64, as quality_encoding says ($work/enc_p33.fastq, line 4)" \
  convert "$work/enc_p33.fastq" -o out.fastq --quality-encoding phred64
check "a bad --quality-encoding is an argument error" rejects_arguments \
  "quality_encoding must be auto, phred33 or phred64, not solexa" \
  count "$work/enc_p64.fastq" -b ACGT --quality-encoding solexa
