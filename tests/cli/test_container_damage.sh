# Damaged inputs fail with status 4 and a message that names the file:
# every byte of a small multi-block .tolp file flipped and set to a newline,
# the file cut at its block boundaries (tools/container_flips.sh; run it
# alone for the figures of a larger file), and damaged Zstandard and gzip
# files.
check "every flip and cut of a .tolp file fails or reads the same" \
  env READS=6 BLOCKSIZE=2 BASES=24 bash "$root/tools/container_flips.sh" "$tolp"

# names_damaged_input FILE: convert fails with status 4, naming FILE.
names_damaged_input() {
  local status=0
  "$tolp" convert "$1" -o "$work/damaged-out.fastq" 2> "$work/damaged.err" || status=$?
  [ "$status" -eq 4 ] || { echo "status $status"; cat "$work/damaged.err"; return 1; }
  grep -qF "$1" "$work/damaged.err" || { cat "$work/damaged.err"; return 1; }
}
# flipped_copy FROM TO AT: TO is FROM with byte AT (from 0) inverted.
flipped_copy() {
  cp "$1" "$2"
  local byte
  byte=$(od -An -tu1 -j "$3" -N1 "$1" | tr -d ' ')
  printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of="$2" bs=1 seek="$3" conv=notrunc 2> /dev/null
}
"$tolp" convert "$R1" -o "$work/whole.fastq.zst" 2> /dev/null
"$tolp" convert "$R1" -o "$work/whole.fastq.gz" 2> /dev/null
"$tolp" convert "$R1" -o "$work/whole.tolp" 2> /dev/null
for kind in fastq.zst fastq.gz tolp; do
  size=$(wc -c < "$work/whole.$kind")
  flipped_copy "$work/whole.$kind" "$work/flipped.$kind" $((size / 2))
  head -c $((size / 2)) "$work/whole.$kind" > "$work/cut.$kind"
  check "a damaged .$kind input is named" names_damaged_input "$work/flipped.$kind"
  check "a cut .$kind input is named" names_damaged_input "$work/cut.$kind"
done
