#!/usr/bin/env bash
# Damages a small multi-block .tolp file written by tolp in every byte, in
# two ways (lowest bit flipped; byte set to a newline), and cuts it at every
# block boundary and a few places inside blocks; each damaged file is read
# back with `tolp convert`. A flip must fail (exit status 4, the file named
# in the message) or give exactly the original reads; every cut must fail,
# except the cut right after the 16-byte file header, which reads as an
# empty file. Prints the figures; exits non-zero when any flip changed the
# reads silently or any cut went unreported.
#
#   tools/container_flips.sh [path/to/tolp]     (default build/bin/tolp)
#   READS=12 BLOCKSIZE=4 BASES=40 tools/container_flips.sh   (the defaults)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tolp=${1:-$root/build/bin/tolp}
reads=${READS:-12}
blocksize=${BLOCKSIZE:-4}
bases=${BASES:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sample reads cut to a few bases keep the file small: every byte costs two runs.
gzip -dc "$root/inst/extdata/sample_R1.fastq.gz" |
  awk -v lines=$((4 * reads)) -v n="$bases" 'NR > lines { next } NR % 2 == 0 { $0 = substr($0, 1, n) } { print }' \
  > "$work/reads.fastq"
"$tolp" convert "$work/reads.fastq" -o "$work/intact.tolp" --blocksize "$blocksize" 2> /dev/null
"$tolp" convert "$work/intact.tolp" -o "$work/intact.fastq"
cmp -s "$work/reads.fastq" "$work/intact.fastq" || { echo "the intact file does not read back"; exit 1; }
size=$(wc -c < "$work/intact.tolp")

# read_back FILE: "error", "identical" or "changed"; an error must be a
# format error (status 4) that names the file.
read_back() {
  local status=0
  "$tolp" convert "$1" -o "$work/out.fastq" 2> "$work/err" || status=$?
  if [ "$status" -ne 0 ]; then
    if [ "$status" -ne 4 ] || ! grep -qF "$1" "$work/err"; then
      echo "unexpected failure (status $status): $(cat "$work/err")" >&2
      echo "unnamed"
    else
      echo "error"
    fi
  elif cmp -s "$work/out.fastq" "$work/intact.fastq"; then
    echo "identical"
  else
    echo "changed"
  fi
}

# The file's bytes as numbers, byte_of[0] first.
read -r -a byte_of <<< "$(od -An -tu1 -v "$work/intact.tolp" | tr -s ' \n' ' ')"

flips=0 errors=0 identical=0 changed=0 unnamed=0
damaged="$work/damaged.tolp"
for ((at = 0; at < size; at++)); do
  byte=${byte_of[at]}
  for value in $((byte ^ 1)) 10; do
    [ "$value" -eq "$byte" ] && continue
    cp "$work/intact.tolp" "$damaged"
    printf "\\$(printf '%03o' "$value")" | dd of="$damaged" bs=1 seek="$at" conv=notrunc 2> /dev/null
    flips=$((flips + 1))
    case $(read_back "$damaged") in
      error) errors=$((errors + 1)) ;;
      identical) identical=$((identical + 1)) ;;
      changed) changed=$((changed + 1)); echo "byte $at set to $value changed the reads" ;;
      *) unnamed=$((unnamed + 1)) ;;
    esac
  done
done

# Block boundaries: each block's end, from its header values.
boundaries=()
at=16
while [ "$at" -lt "$size" ]; do
  # The metadata word gives the width of each of the nine header values.
  word=$((byte_of[at] | byte_of[at + 1] << 8 | byte_of[at + 2] << 16 | byte_of[at + 3] << 24))
  p=$((at + 4)) values=()
  for k in 0 1 2 3 4 5 6 7 8; do
    width=$((1 << ((word >> (2 * k)) & 3)))
    value=0
    for ((i = width - 1; i >= 0; i--)); do
      value=$(((value << 8) | byte_of[p + i]))
    done
    values+=("$value")
    p=$((p + width))
  done
  at=$((p + values[3] + values[4] + values[5] + values[6] + values[7] + values[8]))
  boundaries+=("$at")
done
cuts=0 cuts_reported=0
for cut in 16 "${boundaries[@]}" 10 $((16 + 3)) $((16 + 30)) $((size - 1)); do
  [ "$cut" -ge "$size" ] && continue
  head -c "$cut" "$work/intact.tolp" > "$work/cut.tolp"
  cuts=$((cuts + 1))
  outcome=$(read_back "$work/cut.tolp")
  if [ "$cut" -eq 16 ]; then
    # The stated limit: a header alone has no block to carry the end mark.
    [ -s "$work/out.fastq" ] && { echo "the header alone gave reads"; changed=$((changed + 1)); }
    cuts_reported=$((cuts_reported + 1))
  elif [ "$outcome" = error ]; then
    cuts_reported=$((cuts_reported + 1))
  else
    echo "cut at $cut bytes: $outcome"
  fi
done

echo "file: $size bytes, ${#boundaries[@]} blocks of $blocksize reads"
echo "flips: $flips, errors (exit 4, file named): $errors, identical reads: $identical, changed reads: $changed, other failures: $unnamed"
echo "cuts: $cuts (after the header, at the $((${#boundaries[@]} - 1)) boundaries between blocks, inside blocks), reported or empty after the header: $cuts_reported"
[ "$changed" -eq 0 ] && [ "$unnamed" -eq 0 ] && [ "$cuts_reported" -eq "$cuts" ]
