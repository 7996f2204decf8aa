#!/usr/bin/env bash
# Tests of the command-line program build/bin/tolp against the R package
# installed in .Rlib. Prints "CLI tests: N passed, N failed" and, given a
# file name, writes "passed failed" into it. Exits non-zero on a failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tolp=${TOLP_BIN:-$root/build/bin/tolp}
counts_file=${1:-}
export R_LIBS="$root/.Rlib" R_LIBS_USER="$root/.Rlib"
samples="$root/inst/extdata"
R1="$samples/sample_R1.fastq.gz"
R2="$samples/sample_R2.fastq.gz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
# shellcheck source=../shell/check.sh
source "$root/tests/shell/check.sh"

# Both folders hold the same file names with the same bytes.
same_files() {
  diff <(cd "$1" && find . -type f | sort) <(cd "$2" && find . -type f | sort) || return 1
  local file
  while read -r file; do
    cmp "$1/$file" "$2/$file" || return 1
  done < <(cd "$1" && find . -type f)
}

# Converts FILE, fed through VIA, into OUT at THREADS threads: VIA "-" or
# /dev/stdin is a pipe into standard input, any other name a named pipe of
# that name in $work. The status is the program's.
convert_through_stream() {
  local via=$1 file=$2 threads=$3 out=$4 status
  rm -f "$out"
  case $via in
    -|/dev/stdin)
      cat "$file" | "$tolp" convert "$via" -o "$out" --threads "$threads" ;;
    *)
      rm -f "$work/$via" && mkfifo "$work/$via" || return 1
      cat "$file" > "$work/$via" &
      "$tolp" convert "$work/$via" -o "$out" --threads "$threads"
      status=$?
      wait
      return $status ;;
  esac
}

for script in "$here"/test_*.sh; do
  # shellcheck source=/dev/null
  source "$script"
done

echo "CLI tests: $passed passed, $failed failed"
if [ -n "$counts_file" ]; then echo "$passed $failed" > "$counts_file"; fi
[ "$failed" -eq 0 ]
