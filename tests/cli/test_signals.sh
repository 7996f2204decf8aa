# SIGINT, SIGTERM (timeout, schedulers) and SIGHUP stop a run with status
# 128 + the signal's number, remove its temporary outputs and leave a file
# that was under an output's name as it was, both while the run writes and
# while it waits on an input that sends nothing.

# catches SIGNAL PID: whether the program runs as PID (not the shell that
# is about to start it, whose handlers would run the script's EXIT trap)
# and has a handler for SIGNAL, so the signal can neither kill it nor be
# ignored before the program sees it. Where /proc is missing, a second's
# wait stands in.
catches() {
  local number mask status_file=/proc/$2/status
  number=$(kill -l "$1")
  [ -r "$status_file" ] || { sleep 1; return 0; }
  [ "$(cat "/proc/$2/comm" 2> /dev/null)" = "$(basename "$tolp" | cut -c1-15)" ] || return 1
  mask=$(awk '/^SigCgt:/ { print $2 }' "$status_file")
  [ -n "$mask" ] && (( (16#$mask >> (number - 1)) & 1 ))
}

# wait_for CONDITION...: true once CONDITION holds, false after 20 s.
wait_for() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -le 400 ] || return 1
    sleep 0.05
  done
}

# stop_helper PID: ends a feeding or holding process this script started.
# SIGKILL, since bash runs the script's EXIT trap (which removes $work) in
# a child that a catchable signal reaches before it has started its
# command.
stop_helper() {
  kill -KILL "$1" 2> /dev/null
  wait "$1" 2> /dev/null
}

not_running() { ! kill -0 "$1" 2> /dev/null; }

has_temporary_output() { compgen -G "$1/*.tolp-incomplete-*" > /dev/null; }

# stop_and_check SIGNAL PID FOLDER OUTPUT: sends SIGNAL to the run PID,
# which must end by itself with 128 + the signal's number. FOLDER/out then
# holds nothing, or only OUTPUT with the bytes of FOLDER/old when that
# file was under OUTPUT's name before the run.
stop_and_check() {
  local signal=$1 pid=$2 folder=$3 output=$4 status=0
  kill -"$signal" "$pid"
  if ! wait_for not_running "$pid"; then
    echo "still running after SIG$signal"
    kill -KILL "$pid" 2> /dev/null
  fi
  wait "$pid" || status=$?
  local expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || { echo "status $status, not $expected"; cat "$folder/err"; return 1; }
  grep -q "interrupted by SIG$signal" "$folder/err" || { cat "$folder/err"; return 1; }
  local left
  left=$(cd "$folder/out" && ls -A)
  if [ -e "$folder/old" ]; then
    [ "$left" = "$output" ] && cmp "$folder/old" "$folder/out/$output" || { echo "left: $left"; return 1; }
  else
    [ -z "$left" ] || { echo "left: $left"; return 1; }
  fi
}

# fresh_folder OUTPUT KEEP: an empty $work/signal/out, with R1's bytes
# under OUTPUT's name (and in $work/signal/old) when KEEP is yes.
fresh_folder() {
  local folder="$work/signal"
  rm -rf "$folder" && mkdir -p "$folder/out"
  if [ "$2" = yes ]; then
    cp "$R1" "$folder/old"
    cp "$R1" "$folder/out/$1"
  fi
}

# The options a command needs to read a stream.
stream_options() {
  case "$1" in
    preprocess) echo "--adapter AGATCGGAAGAGC" ;;
  esac
}

# Reads fed without end through a FIFO, from a generated file, so the
# signal always finds the run writing.
awk 'BEGIN { for (i = 0; i < 20000; i++)
  printf "@read%d\nACGTACGTTGCAACGTACGTTGCAACGTACGTTGCAACGTACGTTGCA\n+\nIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII\n", i }' \
  > "$work/signal_reads.fastq"

# stopped_while_writing SIGNAL THREADS COMMAND OUTPUT KEEP: the signal
# arrives once the run's temporary output exists.
stopped_while_writing() {
  local signal=$1 threads=$2 command=$3 output=$4 keep=$5 folder="$work/signal" result=0
  fresh_folder "$output" "$keep"
  mkfifo "$folder/endless.fastq"
  # Stops as soon as the reader is gone (cat fails on the broken pipe).
  (while cat "$work/signal_reads.fastq"; do :; done > "$folder/endless.fastq") 2> /dev/null &
  local feeder=$!
  # shellcheck disable=SC2046
  "$tolp" "$command" "$folder/endless.fastq" -o "$folder/out/$output" $(stream_options "$command") \
    --blocksize 200 --threads "$threads" 2> "$folder/err" &
  local pid=$!
  if wait_for has_temporary_output "$folder/out"; then
    stop_and_check "$signal" "$pid" "$folder" "$output" || result=1
  else
    echo "no temporary output appeared"
    cat "$folder/err"
    kill -KILL "$pid" 2> /dev/null
    result=1
  fi
  stop_helper "$feeder"
  return "$result"
}

while IFS='|' read -r signal threads command output keep; do
  check "SIG$signal while $command writes $output at $threads threads (a file there before: $keep)" \
    stopped_while_writing "$signal" "$threads" "$command" "$output" "$keep"
done <<'CASES'
TERM|1|convert|out.fastq|no
TERM|2|convert|out.fastq.gz|yes
TERM|2|preprocess|out.fastq.zst|no
TERM|1|concat|out.tolp|yes
HUP|1|convert|out.tolp|no
HUP|2|filter|out.fastq|yes
HUP|2|concat|out.fastq.gz|no
CASES

# stopped_while_waiting SIGNAL THREADS COMMAND SOURCE OUTPUT: the input
# (standard input, or a FIFO given by name) is held open by a process that
# never writes, so the run waits in a read when the signal comes.
stopped_while_waiting() {
  local signal=$1 threads=$2 command=$3 source=$4 output=$5 folder="$work/signal" result=0
  fresh_folder "$output" yes
  mkfifo "$folder/idle.fastq"
  # Read-write: the open does not wait for a reader.
  sleep 60 <> "$folder/idle.fastq" &
  local holder=$!
  local input="$folder/idle.fastq" stdin=/dev/null
  [ "$source" = stdin ] && { input=-; stdin="$folder/idle.fastq"; }
  # shellcheck disable=SC2046
  "$tolp" "$command" "$input" -o "$folder/out/$output" $(stream_options "$command") \
    --threads "$threads" < "$stdin" 2> "$folder/err" &
  local pid=$!
  if wait_for catches "$signal" "$pid"; then
    stop_and_check "$signal" "$pid" "$folder" "$output" || result=1
  else
    echo "no handler for SIG$signal appeared"
    cat "$folder/err"
    kill -KILL "$pid" 2> /dev/null
    result=1
  fi
  stop_helper "$holder"
  return "$result"
}

while IFS='|' read -r signal threads command source output; do
  check "SIG$signal while $command waits on an idle $source at $threads threads" \
    stopped_while_waiting "$signal" "$threads" "$command" "$source" "$output"
done <<'CASES'
INT|1|convert|stdin|out.fastq
INT|2|convert|fifo|out.fastq.gz
INT|1|concat|stdin|out.tolp
TERM|2|convert|stdin|out.tolp
TERM|1|preprocess|fifo|out.fastq
TERM|2|concat|fifo|out.fastq
HUP|1|filter|stdin|out.fastq.zst
HUP|2|convert|fifo|out.fastq
CASES
