# A run that fails exits with the status of its kind of failure (2 an
# argument the engine refuses, 3 open, 4 malformed or cut input, 5 write,
# 1 anything else) and the engine's
# message, and leaves no output, not even a partly written one; Ctrl-C
# removes the outputs too.

# fails_cleanly STATUS MESSAGE ARGUMENT...: run in an empty folder, which
# must stay empty.
fails_cleanly() {
  local expected=$1 message=$2
  shift 2
  local status=0
  rm -rf "$work/failing" && mkdir -p "$work/failing"
  (cd "$work/failing" && "$tolp" "$@" > /dev/null 2> "$work/failing.err") || status=$?
  [ "$status" -eq "$expected" ] || { echo "status $status"; cat "$work/failing.err"; return 1; }
  grep -q "^tolp: error: .*$message" "$work/failing.err" || { cat "$work/failing.err"; return 1; }
  [ -z "$(ls -A "$work/failing")" ] || { echo "files left:"; ls -A "$work/failing"; return 1; }
}

# A truncated gzip copy of R1: the run fails after writing some blocks.
head -c 20000 "$R1" > "$work/truncated.fastq.gz"
truncated="$work/truncated.fastq.gz"
missing="$work/missing.fastq"
# A record without its '@' after two good ones.
printf '@a\nAC\n+\nII\n@b\nGT\n+\nII\nno name\nA\n+\nI\n' > "$work/malformed.fastq"
mkdir -p "$work/folder.fastq"

while IFS='|' read -r status message arguments; do
  arguments=${arguments//\{R1\}/$R1}
  arguments=${arguments//\{MISSING\}/$missing}
  arguments=${arguments//\{TRUNCATED\}/$truncated}
  arguments=${arguments//\{WORK\}/$work}
  [[ $arguments == */dev/full* && ! -e /dev/full ]] && continue
  # shellcheck disable=SC2086
  check "failed run (status $status): $arguments" fails_cleanly "$status" "$message" $arguments
done <<'CASES'
3|missing.fastq|convert {MISSING} -o out.tolp
3|missing.fastq|convert {R1} {MISSING} -o a.fastq b.fastq
3|missing.fastq|filter {MISSING} -o out.fastq
3|missing.fastq|demux {R1} {MISSING} -o a_{barcode}.fastq b_{barcode}.fastq -b ACGT
3|missing.fastq|preprocess {MISSING} -o out.fastq.gz
3|missing.fastq|concat {R1} {MISSING} -o all.fastq
3|missing.fastq|slice {MISSING} -o out.fastq --head 3
3|missing.fastq|downsample {MISSING} -o out.fastq --amount 0.5
3|missing.fastq|chunk {MISSING} -o part_ --chunk-size 10
3|folder.fastq: Is a directory|convert {WORK}/folder.fastq -o out.fastq
3|Failed to open no/out.fastq: the folder no does not exist|convert {R1} -o no/out.fastq
3|no/out.tolp: the folder no does not exist|filter {R1} -o no/out.tolp --threads 2
4|truncated.fastq.gz|convert {TRUNCATED} -o out.fastq --blocksize 10
4|truncated.fastq.gz|filter {TRUNCATED} -o out.tolp --blocksize 10 --threads 2
4|truncated.fastq.gz|preprocess {TRUNCATED} -o out.fastq.zst --blocksize 10
4|Invalid FASTQ read name: no name|convert {WORK}/malformed.fastq -o out.fastq
4|Invalid FASTQ read name: no name|concat {R1} {WORK}/malformed.fastq -o all.fastq
5|/dev/full: No space left on device|convert {R1} -o /dev/full
5|/dev/full: No space left on device|preprocess {R1} -o /dev/full --threads 2
2|output path is also an input|convert {WORK}/malformed.fastq -o {WORK}/malformed.fastq
2|name the same file|convert {R1} {R1} -o same.fastq ./same.fastq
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

# Ctrl-C during concat, whose input never ends: status 130, no temporary
# file left, and the file that was under the output's name beforehand
# unchanged. The signal is sent once the run's temporary output exists, so
# it always arrives mid-run.
interrupted_concat() {
  local threads=$1 name=$2 status=0
  local folder="$work/concat_interrupted"
  rm -rf "$folder" && mkdir -p "$folder/out"
  cp "$R1" "$folder/out/$name"
  cp "$R1" "$folder/old"
  mkfifo "$folder/endless_reads"
  # Stops as soon as the reader is gone (gzip fails on the broken pipe).
  (while gzip -dc "$R1"; do :; done > "$folder/endless_reads") 2> /dev/null &
  local feeder=$!
  "$tolp" concat "$folder/endless_reads" -o "$folder/out/$name" --blocksize 100 \
    --threads "$threads" 2> "$folder/err" &
  local pid=$!
  local tries=0
  until compgen -G "$folder/out/$name.tolp-incomplete-*" > /dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 400 ] || ! kill -0 "$pid" 2> /dev/null; then
      echo "no temporary output appeared"
      kill -KILL "$pid" "$feeder" 2> /dev/null
      return 1
    fi
    sleep 0.05
  done
  kill -INT "$pid"
  # A run that ignores the signal is stopped after a while and fails.
  tries=0
  while kill -0 "$pid" 2> /dev/null && [ "$tries" -lt 400 ]; do
    tries=$((tries + 1))
    sleep 0.05
  done
  kill -KILL "$pid" 2> /dev/null
  wait "$pid" || status=$?
  kill "$feeder" 2> /dev/null
  wait "$feeder" 2> /dev/null
  [ "$status" -eq 130 ] || { echo "status $status"; cat "$folder/err"; return 1; }
  grep -q "interrupted" "$folder/err" || { cat "$folder/err"; return 1; }
  [ "$(ls -A "$folder/out")" = "$name" ] || { echo "left:"; ls -A "$folder/out"; return 1; }
  cmp "$folder/old" "$folder/out/$name"
}
for threads in 1 2; do
  for name in all.fastq all.fastq.gz all.tolp; do
    check "Ctrl-C, concat into $name at $threads threads" interrupted_concat "$threads" "$name"
  done
done
