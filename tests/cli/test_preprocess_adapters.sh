# preprocess and its adapters on the command line: detected by default and
# named in the counts, given, or off; a stream cannot be read twice for
# detection, so standard input needs --adapter or --no-adapter.

# Pairs of an 80-base insert and one of 20, then their adapters.
adapter_pairs() {
  local r1=AGATCGGAAGAGCACACGTCTGAACTCCAGTCACATCACGATCTCGTATGCCGTCTTCTGCTTG
  local r2=AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGTGTGTAGATCTCGGTGGTCGCCGTATCATT
  awk -v a1="$r1" -v a2="$r2" -v out1="$1" -v out2="$2" 'BEGIN {
    srand(7)
    split("A C G T", base, " "); comp["A"] = "T"; comp["C"] = "G"; comp["G"] = "C"; comp["T"] = "A"
    q = ""; for (i = 0; i < 100; i++) q = q "I"
    for (n = 1; n <= 400; n++) {
      len = n % 2 ? 80 : 20; insert = ""; rc = ""
      for (i = 0; i < len; i++) { b = base[int(rand() * 4) + 1]; insert = insert b; rc = comp[b] rc }
      printf "@p%d 1:N:0:A\n%s\n+\n%s\n", n, substr(insert a1 a1, 1, 100), q > out1
      printf "@p%d 2:N:0:A\n%s\n+\n%s\n", n, substr(rc a2 a2, 1, 100), q > out2
    }
  }'
}
adapter_pairs "$work/ad_R1.fastq" "$work/ad_R2.fastq"

# Every mate comes out as long as its insert, with the adapters detected.
detected_and_exact() {
  "$tolp" preprocess "$work/ad_R1.fastq" "$work/ad_R2.fastq" -o "$work/ad_o1.fastq" \
    "$work/ad_o2.fastq" --quality-cutoff 0 --min-length 0 > "$work/ad.tsv" || return 1
  grep -qP '^adapter_used\tsource\tR1\toverlap$' "$work/ad.tsv" &&
    grep -qP '^adapter_used\tname\tR2\tTruSeq Adapter, Read 2$' "$work/ad.tsv" &&
    [ "$(awk 'NR % 4 == 2 { print length($0) }' "$work/ad_o1.fastq" "$work/ad_o2.fastq" |
         sort -n | uniq -c | awk '{ printf "%s:%s ", $2, $1 }')" = "20:400 80:400 " ]
}
check "preprocess detects the adapters and cuts every mate to its insert" detected_and_exact

no_adapter_cuts_nothing() {
  "$tolp" preprocess "$work/ad_R1.fastq" "$work/ad_R2.fastq" -o "$work/ad_o1.fastq" \
    "$work/ad_o2.fastq" --no-adapter --quality-cutoff 0 --min-length 0 > "$work/ad.tsv" || return 1
  grep -qP '^adapter_used\tsource\tR1\toff$' "$work/ad.tsv" &&
    cmp "$work/ad_R1.fastq" "$work/ad_o1.fastq"
}
check "preprocess --no-adapter cuts no adapter, read-through neither" no_adapter_cuts_nothing

stdin_needs_an_adapter() {
  local status=0
  "$tolp" preprocess - -o "$work/ad_s.fastq" < "$work/ad_R1.fastq" > /dev/null 2> "$work/ad.err" ||
    status=$?
  [ "$status" -eq 2 ] && grep -q "adapter detection reads the first reads twice" "$work/ad.err" &&
    [ ! -e "$work/ad_s.fastq" ] &&
    "$tolp" preprocess - -o "$work/ad_s.fastq" --adapter AGATCGGAAGAGC --quality-cutoff 0 \
      --min-length 0 < "$work/ad_R1.fastq" > /dev/null &&
    [ "$(awk 'NR % 4 == 2 { print length($0) }' "$work/ad_s.fastq" | sort -u | tr '\n' ' ')" = "20 80 " ]
}
check "preprocess from standard input needs --adapter or --no-adapter" stdin_needs_an_adapter

check "preprocess refuses --adapter with --no-adapter" sh -c \
  '! "$0" preprocess "$1" -o "$2" --adapter ACGT --no-adapter 2> /dev/null' \
  "$tolp" "$work/ad_R1.fastq" "$work/ad_x.fastq"
