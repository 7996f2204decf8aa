# FASTA in and out: the program writes the bytes the R package writes,
# reads wrapped FASTA, and refuses quality operations on FASTA by name.

fasta_matches_r() {
  "$tolp" convert "$R1" -o "$work/cli_reads.fa.gz" --threads 2 || return 1
  Rscript -e 'tolp::tolp_convert(commandArgs(TRUE)[1], commandArgs(TRUE)[2])' \
    "$R1" "$work/r_reads.fa.gz" || return 1
  cmp "$work/cli_reads.fa.gz" "$work/r_reads.fa.gz" &&
    cmp <(gzip -dc "$R1" | awk 'NR % 4 == 1 { print ">" substr($0, 2) } NR % 4 == 2') \
      <(gzip -dc "$work/cli_reads.fa.gz")
}
wrapped_fasta_to_one_line() {
  printf '>r1 x\nAC\nGT\n>r2\nT\n' > "$work/wrapped.fasta"
  "$tolp" convert "$work/wrapped.fasta" -o "$work/one_line.fa" &&
    cmp <(printf '>r1 x\nACGT\n>r2\nT\n') "$work/one_line.fa" &&
    "$tolp" count "$work/wrapped.fasta" -b ACGT > "$work/fasta_counts.tsv"
}
check "FASTA output is the R package's" fasta_matches_r
check "wrapped FASTA reads as one line per sequence" wrapped_fasta_to_one_line

printf '>r1\nACGTACGT\n' > "$work/no_qualities.fa"
for arguments in "summary {FA}" "filter {FA} -o out.fastq" "preprocess {FA} -o out.fastq" \
  "convert {FA} -o out.fastq.gz" "convert {FA} -o out.bam"; do
  # shellcheck disable=SC2086
  check "FASTA refused: $arguments" rejects_arguments "has no qualities: $work/no_qualities.fa" \
    ${arguments//\{FA\}/$work/no_qualities.fa}
done
