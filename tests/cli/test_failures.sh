# A run that fails exits 1 with the engine's message and leaves no output,
# not even a partly written one; Ctrl-C removes the outputs too.

# fails_cleanly MESSAGE ARGUMENT...: run in an empty folder, which must
# stay empty.
fails_cleanly() {
  local message=$1
  shift
  local status=0
  rm -rf "$work/failing" && mkdir -p "$work/failing"
  (cd "$work/failing" && "$tolp" "$@" > /dev/null 2> "$work/failing.err") || status=$?
  [ "$status" -eq 1 ] || { echo "status $status"; cat "$work/failing.err"; return 1; }
  grep -q "^tolp: error: .*$message" "$work/failing.err" || { cat "$work/failing.err"; return 1; }
  [ -z "$(ls -A "$work/failing")" ] || { echo "files left:"; ls -A "$work/failing"; return 1; }
}

# A truncated gzip copy of R1: the run fails after writing some blocks.
head -c 20000 "$R1" > "$work/truncated.fastq.gz"
truncated="$work/truncated.fastq.gz"
missing="$work/missing.fastq"

while IFS='|' read -r message arguments; do
  arguments=${arguments//\{R1\}/$R1}
  arguments=${arguments//\{MISSING\}/$missing}
  arguments=${arguments//\{TRUNCATED\}/$truncated}
  # shellcheck disable=SC2086
  check "failed run: $arguments" fails_cleanly "$message" $arguments
done <<'CASES'
missing.fastq|convert {MISSING} -o out.tolp
missing.fastq|convert {R1} {MISSING} -o a.fastq b.fastq
missing.fastq|filter {MISSING} -o out.fastq
missing.fastq|demux {R1} {MISSING} -o a_{barcode}.fastq b_{barcode}.fastq -b ACGT
missing.fastq|preprocess {MISSING} -o out.fastq.gz
missing.fastq|concat {R1} {MISSING} -o all.fastq
missing.fastq|slice {MISSING} -o out.fastq --head 3
missing.fastq|downsample {MISSING} -o out.fastq --amount 0.5
missing.fastq|chunk {MISSING} -o part_ --chunk-size 10
truncated.fastq.gz|convert {TRUNCATED} -o out.fastq --blocksize 10
truncated.fastq.gz|filter {TRUNCATED} -o out.tolp --blocksize 10 --threads 2
truncated.fastq.gz|preprocess {TRUNCATED} -o out.fastq.zst --blocksize 10
CASES

# Ctrl-C while the run waits for more input: status 130 and no output.
# The input pauses after the first reads, so the signal arrives mid-run.
interrupted_run() {
  local threads=$1 status=0
  rm -rf "$work/interrupted" && mkdir -p "$work/interrupted"
  { gzip -dc "$R1"; sleep 2; gzip -dc "$R1"; } |
    "$tolp" convert - -o "$work/interrupted/out.tolp" --blocksize 100 --threads "$threads" \
      2> "$work/interrupted.err" &
  local pid=$!
  sleep 1
  kill -INT "$pid"
  wait "$pid" || status=$?
  [ "$status" -eq 130 ] || { echo "status $status"; cat "$work/interrupted.err"; return 1; }
  grep -q "interrupted" "$work/interrupted.err" &&
    [ -z "$(ls -A "$work/interrupted")" ] || { ls -A "$work/interrupted"; return 1; }
}
check "Ctrl-C, serial run" interrupted_run 1
check "Ctrl-C, parallel run" interrupted_run 2
