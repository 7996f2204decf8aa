# --interleaved: one input holding both mates in turn (R1, R2, R1, ...),
# one path for each output given per mate. Every subcommand that takes
# pairs prints and writes what it does for the two files, its outputs
# interleaved; standard input and output work for both mates; an odd
# number of records and mates whose names disagree fail with status 4.
# Uses fails_cleanly from test_failures.sh and rejects_arguments from
# test_arguments.sh.

inter="$work/interleaved"
mkdir -p "$inter"
zcat "$R1" | head -n 8000 > "$inter/in_1.fastq"
zcat "$R2" | head -n 8000 > "$inter/in_2.fastq"
# interleave_fastq A B: the records of A and B in turn.
interleave_fastq() {
  awk -v second="$2" '{ print } NR % 4 == 0 { for (i = 0; i < 4; i++) { getline line < second; print line } }' "$1"
}
interleave_fastq "$inter/in_1.fastq" "$inter/in_2.fastq" > "$inter/in.fastq"

# Arguments after the inputs; {M:name} is an output given per mate:
# "1_name 2_name" for two files, "name" with --interleaved.
declare -A pair_arguments=(
  [convert]="-o {M:c.fastq.gz}"
  [filter]="-o {M:f.fastq} --min-mean-quality 30"
  [slice]="-o {M:s.fastq} --head 700"
  [downsample]="-o {M:d.fastq} --amount 0.3"
  [trim-5p]="-o {M:t.fastq} -a AGATCGGAAG --max-distance 1"
  [chunk]="-o {M:part} --chunk-size 400"
  [demux]="-o {M:x_{barcode}.fastq} -b ACGT -b TTGA --max-distance 1"
  [count]="-b AGATCGG -b GGGGG"
  [merge]="-o merged.fastq --unmerged {M:u.fastq}"
  [preprocess]="-o {M:p.fastq} --unpaired {M:lone.fastq} --adapter AGATCGGAAGAGC --min-length 60"
  [summary]="--detail"
)

# with_mates MODE ARGUMENTS: the arguments with each {M:name} spelled out.
with_mates() {
  local mode=$1 arguments=$2 spelled=""
  local word
  for word in $arguments; do
    if [[ $word == "{M:"*"}" ]]; then
      local name=${word:3:-1}
      if [ "$mode" = two ]; then word="1_$name 2_$name"; else word=$name; fi
    fi
    spelled+=" $word"
  done
  echo "$spelled"
}

# same_as_two_files SUBCOMMAND THREADS: the run on the interleaved file
# prints what the run on the two files prints, and each file it writes is
# one of theirs or their two mates' files interleaved.
same_as_two_files() {
  local subcommand=$1 threads=$2
  local two="$inter/two_$subcommand" one="$inter/one_$subcommand"
  rm -rf "$two" "$one" && mkdir -p "$two" "$one"
  # shellcheck disable=SC2046
  (cd "$two" && "$tolp" "$subcommand" "$inter/in_1.fastq" "$inter/in_2.fastq" \
     $(with_mates two "${pair_arguments[$subcommand]}") --threads "$threads" > ../two.out) || return 1
  # shellcheck disable=SC2046
  (cd "$one" && "$tolp" "$subcommand" --interleaved "$inter/in.fastq" \
     $(with_mates one "${pair_arguments[$subcommand]}") --threads "$threads" > ../one.out) || return 1
  cmp "$inter/two.out" "$inter/one.out" || return 1
  local file expected=()
  for file in $(cd "$one" && ls); do
    if [ -e "$two/$file" ]; then
      cmp "$one/$file" "$two/$file" || return 1
      expected+=("$file")
    else
      # Compressed outputs are compared by their reads.
      cmp <("$tolp" convert "$one/$file" -o -) \
          <(interleave_fastq <("$tolp" convert "$two/1_$file" -o -) \
                             <("$tolp" convert "$two/2_$file" -o -)) || return 1
      expected+=("1_$file" "2_$file")
    fi
  done
  diff <(cd "$two" && ls | sort) <(printf '%s\n' "${expected[@]}" | grep . | sort)
}

for subcommand in convert filter slice downsample trim-5p chunk demux count merge preprocess summary; do
  for threads in 1 4; do
    check "$subcommand --interleaved at $threads threads gives what two files give" \
      same_as_two_files "$subcommand" "$threads"
  done
done

# Standard input holding both mates, written back to standard output.
round_trip() {
  local subcommand=$1
  shift
  cat "$inter/in.fastq" | "$tolp" "$subcommand" --interleaved - -o - "$@" 2> /dev/null \
    | cmp - "$inter/in.fastq"
}
check "convert --interleaved - -o - gives the input back" round_trip convert
check "filter --interleaved - -o - gives the input back" round_trip filter --min-mean-quality 0
check "slice --interleaved - -o - gives the input back" round_trip slice --head 2000 --threads 4
check "summary --interleaved - reads both mates from standard input" \
  bash -c "cat '$inter/in.fastq' | '$tolp' summary --interleaved - | cmp - <('$tolp' summary '$inter/in_1.fastq' '$inter/in_2.fastq')"

# fails_from_input STATUS MESSAGE FILE ARGUMENT...: fails_cleanly with
# FILE on standard input.
fails_from_input() {
  local status=$1 message=$2 file=$3
  shift 3
  fails_cleanly "$status" "$message" "$@" < "$file"
}

head -n 28 "$inter/in.fastq" > "$inter/odd.fastq"
sed '13s/^@[^ ]*/@elsewhere/' "$inter/in.fastq" | head -n 40 > "$inter/renamed.fastq"
odd_message="odd.fastq: 7 records, an odd number for an interleaved input (R1, R2, R1, ...): the last record, 7, has no mate"
for threads in 1 4; do
  check "an odd interleaved file fails at $threads threads" fails_cleanly 4 "$odd_message" \
    filter --interleaved "$inter/odd.fastq" -o out.fastq --threads "$threads"
  check "an odd interleaved file fails unchecked too at $threads threads" fails_cleanly 4 "$odd_message" \
    convert --interleaved "$inter/odd.fastq" -o out.fastq --threads "$threads"
  check "an odd interleaved standard input fails at $threads threads" fails_from_input 4 \
    "/dev/stdin: 7 records, an odd number" "$inter/odd.fastq" \
    filter --interleaved - -o - --threads "$threads"
  check "interleaved mates whose names disagree fail at $threads threads" fails_cleanly 4 \
    "mates out of step at pair 2 of interleaved $inter/renamed.fastq (records 3 and 4)" \
    summary --interleaved "$inter/renamed.fastq" --threads "$threads"
done

# Arguments refused with status 2 before anything is read (rejects_arguments
# is in test_arguments.sh).
while IFS='|' read -r message arguments; do
  # shellcheck disable=SC2086
  check "refused: $arguments" rejects_arguments "$message" ${arguments//\{IN\}/$inter/in.fastq}
done <<'EOF'
input takes one path with --interleaved (both mates are in it), not 2|convert --interleaved {IN} {IN} -o a.fastq
--output takes one path with --interleaved (both mates are in it), not 2|convert --interleaved {IN} -o a.fastq b.fastq
--unmerged takes one path with --interleaved|merge --interleaved {IN} -o m.fastq --unmerged a.fastq b.fastq
input: At least 2 required but received 1 (R1 and R2, or one file holding both with --interleaved)|merge {IN} -o m.fastq
"-" (standard input) can be given only once, for both mates with --interleaved|preprocess --interleaved - -o a.fastq --adapter ACGT --umi-from index --umi-length 8 --umi-index -
"-" (standard input) can be given only once|convert - - -o a.fastq b.fastq
EOF
