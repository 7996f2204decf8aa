# A run shows a progress line on standard error only when that is a
# terminal (faked with util-linux `script`), never in a pipe or a file,
# and not with --quiet; the line is erased at the end. The input pauses
# for a second after its first reads, so the run lasts past the moment
# the line first shows, on any machine.

progress_r1="$work/progress_r1.fastq"
gzip -dc "$R1" > "$progress_r1"
# R1's text with a pause after its first 100 reads.
paused_r1() { gzip -dc "$R1" | head -n 400; sleep 1; gzip -dc "$R1" | tail -n +401; }
# progress_on_terminal [--quiet]: what the run wrote to its terminal
# (faked) goes to progress.tty.
progress_on_terminal() {
  local quiet=$1
  rm -f "$work/progress.fastq"
  # shellcheck disable=SC2016
  script -qec "$(declare -f paused_r1); R1='$R1'; paused_r1 | '$tolp' convert - -o '$work/progress.fastq' --blocksize 50 $quiet" \
    /dev/null > "$work/progress.tty" < /dev/null || return 1
  cmp "$progress_r1" "$work/progress.fastq" || return 1
  if [ -z "$quiet" ]; then
    grep -q "tolp: [0-9.]* k* *reads (.* read), .* reads/s" "$work/progress.tty" &&
      [ "$(tail -c 4 "$work/progress.tty" | od -An -c | tr -d ' \n')" = '\r033[K' ]
  else
    ! grep -q "read" "$work/progress.tty"
  fi
}
progress_not_in_a_file() {
  paused_r1 | "$tolp" convert - -o "$work/progress.fastq" --blocksize 50 2> "$work/progress.err" &&
    [ ! -s "$work/progress.err" ]
}
if command -v script > /dev/null; then
  check "progress line on a terminal" progress_on_terminal ""
  check "no progress line with --quiet" progress_on_terminal "--quiet"
fi
check "no progress line when stderr is a file" progress_not_in_a_file
