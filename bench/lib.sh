# Shared benchmark helpers: generated data and a timer that records wall
# time and peak resident memory of a command.
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_DATA="$BENCH_ROOT/bench/data"
BENCH_RESULTS="$BENCH_ROOT/bench/results"
export R_LIBS="$BENCH_ROOT/.Rlib" R_LIBS_USER="$BENCH_ROOT/.Rlib"
mkdir -p "$BENCH_DATA" "$BENCH_RESULTS"

# bench_data PAIRS: generates bench/data/p<PAIRS>_R{1,2}.fastq once.
bench_data() {
  local pairs=$1
  local gen="$BENCH_ROOT/build/gen_reads"
  if [ ! -x "$gen" ] || [ "$BENCH_ROOT/bench/gen_reads.cpp" -nt "$gen" ]; then
    mkdir -p "$BENCH_ROOT/build"
    g++ -O2 -std=c++17 -o "$gen" "$BENCH_ROOT/bench/gen_reads.cpp"
  fi
  if [ ! -s "$BENCH_DATA/p${pairs}_R2.fastq" ]; then
    "$gen" "$BENCH_DATA/p${pairs}" "$pairs"
  fi
}

# timed LABEL READS COMMAND...: runs the command once, appends
# "label<TAB>seconds<TAB>reads/s<TAB>peak MiB<TAB>command" to $BENCH_TABLE.
timed() {
  local label=$1 reads=$2
  shift 2
  local stats
  stats=$(mktemp)
  /usr/bin/time -f "%e %M" -o "$stats" bash -c "$*" > /dev/null 2>"$stats.err" || {
    echo "FAILED: $label: $*" >&2
    cat "$stats.err" >&2
  }
  read -r seconds kib < "$stats"
  rm -f "$stats" "$stats.err"
  local rate mib
  rate=$(awk -v r="$reads" -v s="$seconds" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')
  mib=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
  printf '%s\t%s\t%s\t%s\t%s\n' "$label" "$seconds" "$rate" "$mib" "$*" | tee -a "$BENCH_TABLE"
}
