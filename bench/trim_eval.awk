# Judges trimmed reads against the truth of their pairs:
#   awk -f trim_eval.awk TRUTH.tsv OUT_R1.fastq [OUT_R2.fastq]
# TRUTH.tsv has a header and the columns pair, name, insert, r1_adapter,
# r2_adapter (bench/gen_short_inserts.cpp; "-" for an unknown adapter error).
# Reads are matched to pairs by the first word of their name, without a
# final /1 or /2, so comments and either naming style are fine; a pair
# missing one of its mates from the outputs counts as dropped. A mate is
# right when it kept min(insert, READ_LENGTH) bases.
#
# Prints "group<TAB>n<TAB>exact<TAB>shorter<TAB>longer<TAB>dropped" rows:
#   all, insert <30, insert 30-<READ_LENGTH - 1>, insert >=<READ_LENGTH>
#       per pair: exact when every mate is right, shorter when a mate lost a
#       real base, longer when a mate kept adapter bases (a pair can be both);
#   adapter <kind>   per mate, over the mates whose read holds adapter bases,
#       by what went into that adapter.
BEGIN {
  FS = "\t"
  if (READ_LENGTH == "") READ_LENGTH = 150
  mates = ARGC - 2
  classes = "insert <30|insert 30-" (READ_LENGTH - 1) "|insert >=" READ_LENGTH
  split(classes, class_name, "|")
}

FILENAME == ARGV[1] {
  if (FNR > 1) { name[++pairs] = $2; insert[$2] = $3; kind[$2, 1] = $4; kind[$2, 2] = $5 }
  next
}

FNR == 1 { mate = (FILENAME == ARGV[2]) ? 1 : 2 }
FNR % 4 == 1 { read_name = substr($0, 2); sub(/[ \t].*/, "", read_name); sub(/\/[12]$/, "", read_name) }
FNR % 4 == 2 { kept[read_name, mate] = length($0) }

function add(group, outcome) {
  n[group]++
  if (outcome != "") count[group, outcome]++
}

END {
  for (i = 1; i <= pairs; i++) {
    id = name[i]
    want = insert[id] < READ_LENGTH ? insert[id] : READ_LENGTH
    class = class_name[insert[id] < 30 ? 1 : insert[id] < READ_LENGTH ? 2 : 3]
    dropped = 0; shorter = 0; longer = 0
    for (m = 1; m <= mates; m++) {
      if (!((id, m) in kept)) { dropped = 1; continue }
      got = kept[id, m]
      shorter += got < want
      longer += got > want
    }
    for (m = 1; m <= mates && insert[id] < READ_LENGTH; m++) {
      if (kind[id, m] == "-") continue
      group = "adapter " kind[id, m]
      if (!((id, m) in kept)) add(group, "dropped")
      else add(group, kept[id, m] < want ? "shorter" : kept[id, m] > want ? "longer" : "exact")
    }
    for (g = 1; g <= 2; g++) {
      group = g == 1 ? "all" : class
      add(group, dropped ? "dropped" : (shorter || longer) ? "" : "exact")
      if (!dropped && shorter) count[group, "shorter"]++
      if (!dropped && longer) count[group, "longer"]++
    }
  }
  split("all|" classes "|adapter none|adapter substitution|adapter insertion|adapter deletion", order, "|")
  for (g = 1; g in order; g++) {
    k = order[g]
    if (!(k in n)) continue
    printf "%s\t%d\t%d\t%d\t%d\t%d\n", k, n[k], count[k, "exact"], count[k, "shorter"],
      count[k, "longer"], count[k, "dropped"]
  }
}
