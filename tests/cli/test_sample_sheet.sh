# tolp sample-sheet: a sheet printed back as a table of its columns, i5
# reverse-complemented on request, and faults ending with status 2 and a
# message that names the sheet, the line and the value.

# sheet_prints EXPECTED SHEET_TEXT ARGUMENT...: the table printed for a
# sheet of SHEET_TEXT (printf format) is EXPECTED (printf format).
sheet_prints() {
  local expected=$1 text=$2
  shift 2
  # shellcheck disable=SC2059
  printf "$text" > "$work/sheet.csv"
  "$tolp" sample-sheet "$work/sheet.csv" "$@" > "$work/sheet.out" 2> "$work/sheet.err" ||
    { cat "$work/sheet.err"; return 1; }
  # shellcheck disable=SC2059
  diff <(printf "$expected") "$work/sheet.out"
}

# sheet_refused MESSAGE SHEET_TEXT ARGUMENT...: status 2, MESSAGE on
# standard error, nothing on standard output.
sheet_refused() {
  local message=$1 text=$2 status=0
  shift 2
  # shellcheck disable=SC2059
  printf "$text" > "$work/sheet.csv"
  "$tolp" sample-sheet "$work/sheet.csv" "$@" > "$work/sheet.out" 2> "$work/sheet.err" ||
    status=$?
  [ "$status" -eq 2 ] || { echo "status $status"; cat "$work/sheet.err"; return 1; }
  grep -qF -- "$message" "$work/sheet.err" || { echo "stderr:"; cat "$work/sheet.err"; return 1; }
  [ ! -s "$work/sheet.out" ] || { echo "stdout:"; cat "$work/sheet.out"; return 1; }
}

dual='sample,i7,i5\nA,ACGTACGT,TTGACCAA\nB,CCAATTGG,GGTTAACC\n'
check "sample sheet: csv printed as tsv" sheet_prints \
  'sample\ti7\ti5\nA\tACGTACGT\tTTGACCAA\nB\tCCAATTGG\tGGTTAACC\n' "$dual"
check "sample sheet: i5 reverse-complemented" sheet_prints \
  'sample\ti7\ti5\nA\tACGTACGT\tTTGGTCAA\nB\tCCAATTGG\tGGTTAACC\n' "$dual" --reverse-complement-i5
check "sample sheet: illumina data section" sheet_prints \
  'sample\ti7\nA\tACGT\n' '[Header],,\nDate,today,\n[Data],,\nSample_ID,Sample_Name,index\nA,liver,ACGT\n[Settings]\n'
check "sample sheet: close indexes pass at 0 mismatches" sheet_prints \
  'sample\ti7\nA\tACGT\nB\tACGA\n' 'sample,i7\nA,ACGT\nB,ACGA\n' --max-mismatches 0
check "sample sheet: collision refused" sheet_refused \
  'samples A (line 2) and B (line 3) collide with 1 mismatch: i7 ACGT/ACGA (distance 1)' \
  'sample,i7\nA,ACGT\nB,ACGA\n'
check "sample sheet: unsafe name refused" sheet_refused \
  'sheet.csv line 3: sample name must be letters' 'sample,i7\nA,ACGT\n../x,TTTT\n'
check "sample sheet: bad mismatches refused" sheet_refused \
  '--max-mismatches must be one or two whole numbers' "$dual" --max-mismatches 1,x
check "sample sheet: three mismatches refused" sheet_refused \
  'max_mismatches must be one or two numbers' "$dual" --max-mismatches 1,1,1
