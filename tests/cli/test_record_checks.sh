# Every record is checked, by every subcommand and from every kind of input
# (plain, gzip, standard input): a malformed one exits 4 with the file and
# the line in the message and leaves no output; empty lines at the end of a
# file are no records.

records_dir="$work/records"
mkdir -p "$records_dir"

# record_fault_run INPUT_KIND FILE MESSAGE LINE SUBCOMMAND...: run in an
# empty folder, which must stay empty; the message names the input as the
# program opened it (standard input as /dev/stdin).
record_fault_run() {
  local kind=$1 file=$2 message=$3 line=$4
  shift 4
  local status=0 input=$file shown=$file
  rm -rf "$records_dir/run" && mkdir -p "$records_dir/run"
  case $kind in
    gzip) input="$file.gz" shown="$file.gz"; gzip -c "$file" > "$input" ;;
    stdin) input=- shown=/dev/stdin ;;
  esac
  local subcommand=$1
  shift
  (cd "$records_dir/run" && "$tolp" "$subcommand" "$input" "$@" < "$file" > /dev/null \
    2> "$records_dir/err") || status=$?
  rm -f "$file.gz"
  [ "$status" -eq 4 ] || { echo "status $status"; cat "$records_dir/err"; return 1; }
  grep -qxF "tolp: error: $message ($shown, line $line)" "$records_dir/err" ||
    { cat "$records_dir/err"; return 1; }
  [ -z "$(ls -A "$records_dir/run")" ] ||
    { echo "files left:"; ls -A "$records_dir/run"; return 1; }
}

while IFS='|' read -r label text message line; do
  file="$records_dir/bad.fastq"
  # shellcheck disable=SC2059
  printf "$text" > "$file"
  for kind in plain gzip stdin; do
    for run in "convert -o out.fastq" "convert -o out.tolp --threads 2" "filter -o out.fastq" \
               "summary" "preprocess -o out.fastq.gz --adapter AGATCGGAAGAGC --threads 2"; do
      # shellcheck disable=SC2086
      check "$label, $kind input: $run" record_fault_run "$kind" "$file" "$message" "$line" $run
    done
  done
done <<'CASES'
quality shorter than the sequence|@a\nAC\n+\nII\n@b\nACGT\n+\nII\n|FASTQ sequence and quality lengths differ: 4 and 2|8
quality longer than the sequence|@a\nAC\n+\nIII\n|FASTQ sequence and quality lengths differ: 2 and 3|4
'-' as the separator|@a\nAC\n-\nII\n|FASTQ separator line does not start with '+'|3
NUL in the sequence|@a\nAC\n+\nII\n@b\nA\0C\n+\nIII\n|NUL byte in FASTQ record|6
empty line between records|@a\nAC\n+\nII\n\n@b\nAC\n+\nII\n|Invalid FASTQ read name: |5
CASES

# The pair operations name the mate file at fault.
mate_fault_run() {
  rm -rf "$records_dir/run" && mkdir -p "$records_dir/run"
  printf '@a\nAC\n+\nII\n@b\nAC\n+\nII\n' > "$records_dir/r1.fastq"
  printf '@a\nAC\n+\nII\n@b\nAC\n+\nI\n' > "$records_dir/r2.fastq"
  local status=0
  (cd "$records_dir/run" && "$tolp" "$@" "$records_dir/r1.fastq" "$records_dir/r2.fastq" \
    > /dev/null 2> "$records_dir/err") || status=$?
  [ "$status" -eq 4 ] || { echo "status $status"; cat "$records_dir/err"; return 1; }
  local expected="FASTQ sequence and quality lengths differ: 2 and 1 ($records_dir/r2.fastq, line 8)"
  grep -qxF "tolp: error: $expected" "$records_dir/err" || { cat "$records_dir/err"; return 1; }
  [ -z "$(ls -A "$records_dir/run")" ]
}
check "a mate's bad record, preprocess" mate_fault_run preprocess -o o1.fastq o2.fastq --threads 2
check "a mate's bad record, summary" mate_fault_run summary

# Empty lines (LF or CR LF) after the last record: the reads of the file
# without them, and the summary's count.
trailing_blank_run() {
  local tail=$1
  printf '@a\r\nAC\r\n+\r\nII\r\n@b\nGT\n+\nII\n' > "$records_dir/clean.fastq"
  # shellcheck disable=SC2059
  { cat "$records_dir/clean.fastq"; printf "$tail"; } > "$records_dir/blank.fastq"
  gzip -c "$records_dir/blank.fastq" > "$records_dir/blank.fastq.gz"
  for input in "$records_dir/blank.fastq" "$records_dir/blank.fastq.gz"; do
    "$tolp" convert "$input" -o "$records_dir/out.fastq" || return 1
    printf '@a\nAC\n+\nII\n@b\nGT\n+\nII\n' | cmp - "$records_dir/out.fastq" || return 1
    "$tolp" summary "$input" | grep -qxF "R1	basic_stats	NA	total_sequences	2" || return 1
  done
  "$tolp" convert - -o "$records_dir/out.fastq" < "$records_dir/blank.fastq" || return 1
  printf '@a\nAC\n+\nII\n@b\nGT\n+\nII\n' | cmp - "$records_dir/out.fastq"
}
check "one empty line at the end" trailing_blank_run '\n'
check "three empty lines at the end" trailing_blank_run '\n\n\n'
check "CR LF empty lines at the end" trailing_blank_run '\r\n\r\n'
