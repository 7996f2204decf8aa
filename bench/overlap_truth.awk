# Inserts of real pairs that are shorter than their reads, from the mates'
# overlap, as a truth table for trim_eval.awk:
#   awk -f overlap_truth.awk R1.fastq R2.fastq > truth.tsv
# A pair whose insert L is shorter than both reads starts R1 with L bases
# that are the reverse complement of R2's first L, and both mates go on into
# their adapters. The longest L of at least MIN_INSERT (15) is taken whose
# overlap has at most one mismatch per 10 bases and after which both mates
# read the start all Illumina adapters share (ADAPTER_START, AGATCGGAAGAGC,
# as far as the reads go) with at most one mismatch, none when fewer than 10
# of its bases are read. The second test leaves out fold-back pairs (an
# inverted repeat makes the mates' starts overlap, but they go on into other
# sequence): their insert is not the overlap. Pairs with no such L are left
# out too. The adapter error columns are "-": nothing is known about them.
BEGIN {
  if (MIN_INSERT == "") MIN_INSERT = 15
  if (ADAPTER_START == "") ADAPTER_START = "AGATCGGAAGAGC"
  complement["A"] = "T"; complement["C"] = "G"; complement["G"] = "C"; complement["T"] = "A"
  print "pair\tname\tinsert\tr1_adapter\tr2_adapter"
}

function reverse_complement(s,    r, i, b) {
  r = ""
  for (i = length(s); i > 0; i--) {
    b = substr(s, i, 1)
    r = r (b in complement ? complement[b] : "N")
  }
  return r
}

# Mismatches of a and b over their first n bases, counting at most limit + 1.
function mismatches(a, b, n, limit,    i, d) {
  d = 0
  for (i = 1; i <= n && d <= limit; i++) {
    if (substr(a, i, 1) != substr(b, i, 1) || substr(a, i, 1) == "N") d++
  }
  return d
}

FNR % 4 == 1 { read_name = substr($0, 2); sub(/[ \t].*/, "", read_name); sub(/\/[12]$/, "", read_name) }
FNR % 4 == 2 && FILENAME == ARGV[1] { r1[FNR] = $0; name[FNR] = read_name; next }
FNR % 4 == 2 {
  if (name[FNR] != read_name) {
    printf "overlap_truth.awk: pair %d is %s in R1 but %s in R2\n", (FNR + 2) / 4, name[FNR], read_name > "/dev/stderr"
    exit 1
  }
  s1 = r1[FNR]; rc2 = reverse_complement($0)
  shortest = length(s1) < length($0) ? length(s1) : length($0)
  for (L = shortest - 1; L >= MIN_INSERT; L--) {
    # R1's first L bases against the reverse complement of R2's first L,
    # then what follows them in each mate against the adapters' start.
    tail = shortest - L < length(ADAPTER_START) ? shortest - L : length(ADAPTER_START)
    tail_limit = tail >= 10 ? 1 : 0
    if (mismatches(s1, substr(rc2, length(rc2) - L + 1), L, int(L / 10)) <= int(L / 10) &&
        mismatches(substr(s1, L + 1), ADAPTER_START, tail, tail_limit) <= tail_limit &&
        mismatches(substr($0, L + 1), ADAPTER_START, tail, tail_limit) <= tail_limit) {
      printf "%d\t%s\t%d\t-\t-\n", (FNR + 2) / 4, read_name, L
      break
    }
  }
  delete r1[FNR]
}
