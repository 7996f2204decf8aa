# Shared benchmark helpers: generated data and a timer that records wall
# time and peak resident memory of a command.
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_DATA="$BENCH_ROOT/bench/data"
BENCH_RESULTS="$BENCH_ROOT/bench/results"
# The R library tolp (and edlibR) are taken from; another one measures
# another build, e.g. TOLP_RLIB=/path/to/lib bash bench/preprocess.sh.
TOLP_RLIB=${TOLP_RLIB:-$BENCH_ROOT/.Rlib}
export R_LIBS="$TOLP_RLIB" R_LIBS_USER="$TOLP_RLIB"
mkdir -p "$BENCH_DATA" "$BENCH_RESULTS"

# bench_binary NAME: builds bench/NAME.cpp into build/NAME when missing or
# older than its source, and prints the binary's path.
bench_binary() {
  local gen="$BENCH_ROOT/build/$1"
  if [ ! -x "$gen" ] || [ "$BENCH_ROOT/bench/$1.cpp" -nt "$gen" ]; then
    mkdir -p "$BENCH_ROOT/build"
    g++ -O2 -std=c++17 -o "$gen" "$BENCH_ROOT/bench/$1.cpp" >&2 || return 1
  fi
  echo "$gen"
}

# bench_data PAIRS: generates bench/data/p<PAIRS>_R{1,2}.fastq once.
bench_data() {
  local pairs=$1 gen
  gen=$(bench_binary gen_reads) || return 1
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

# --- Paired, alternating timing -------------------------------------------
# The machine is shared and noisy, so contenders are compared within one run:
# alt_run ID CMD1 CMD2 ... runs CMD1, CMD2, ..., then again, $REPS rounds,
# emptying $BENCH_OUT (a RAM disk) before every run. Per run it records wall
# seconds, peak RSS and the bytes of the files left in $BENCH_OUT; alt_median, alt_peak,
# alt_ratio and alt_bytes read them back, alt_md_row writes a table row.
REPS=${REPS:-3}
BENCH_OUT=${BENCH_OUT:-/dev/shm/tolp-bench}
declare -gA ALT_S ALT_K ALT_B ALT_CMD ALT_N
ALT_FAILED=0

# One run of a command: prints "seconds KiB cpu%", or "NA NA NA" on failure.
alt_once() {
  local stats
  stats=$(mktemp)
  rm -rf "$BENCH_OUT" && mkdir -p "$BENCH_OUT"
  if /usr/bin/time -f "%e %M %P" -o "$stats" bash -c "$1" > /dev/null 2> "$stats.err"; then
    cat "$stats"
  else
    echo "FAILED: $1" >&2
    tail -n 20 "$stats.err" >&2
    echo "NA NA NA"
  fi
  rm -f "$stats" "$stats.err"
}

alt_run() {
  local id=$1
  shift
  local n=$# r i s k p bytes
  ALT_N[$id]=$n
  for ((i = 1; i <= n; i++)); do ALT_CMD[$id,$i]=${!i}; done
  for ((r = 1; r <= REPS; r++)); do
    for ((i = 1; i <= n; i++)); do
      read -r s k p < <(alt_once "${ALT_CMD[$id,$i]}")
      [ "$s" != NA ] || ALT_FAILED=1
      bytes=$(find "$BENCH_OUT" -type f -printf '%s\n' | awk '{ b += $1 } END { printf "%d\n", b }')
      rm -rf "$BENCH_OUT"
      ALT_S[$id,$i,$r]=$s; ALT_K[$id,$i,$r]=$k; ALT_B[$id,$i]=$bytes
      printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$id" "$r" "$i" "$s" "$k" "$p" "$bytes" >> "$BENCH_RUNS"
      printf '[%s] round %d/%d #%d: %s s, %s KiB, %s CPU\n' "$id" "$r" "$REPS" "$i" "$s" "$k" "$p" >&2
    done
  done
}

median() {  # median of the numbers on stdin; NA if any is NA
  sort -g | awk '/NA/ { na = 1 } { v[NR] = $1 } END {
    if (na || NR == 0) print "NA"
    else if (NR % 2) printf "%.2f\n", v[(NR + 1) / 2]
    else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

alt_median() {  # alt_median ID I: median wall seconds of command I
  local r
  for ((r = 1; r <= REPS; r++)); do echo "${ALT_S[$1,$2,$r]}"; done | median
}

alt_peak() {  # alt_peak ID I: largest peak RSS of command I over all rounds, MiB
  local r
  for ((r = 1; r <= REPS; r++)); do echo "${ALT_K[$1,$2,$r]}"; done |
    awk '/NA/ { na = 1 } $1 > m { m = $1 } END { if (na) print "NA"; else printf "%.0f\n", m / 1024 }'
}

alt_ratio() {  # alt_ratio ID I J: median over rounds of time(I) / time(J)
  local r
  for ((r = 1; r <= REPS; r++)); do
    awk -v a="${ALT_S[$1,$2,$r]}" -v b="${ALT_S[$1,$3,$r]}" \
      'BEGIN { if (a == "NA" || b == "NA" || b == 0) print "NA"; else printf "%.4f\n", a / b }'
  done | median
}

alt_bytes() { echo "${ALT_B[$1,$2]}"; }

# Commands as shown in tables: paths relative to the work tree.
show_cmd() {
  local c=${1//"$BENCH_ROOT/"/}
  c=${c//|/\\|}
  printf '`%s`' "$c"
}

# alt_md_row JOB ID I J: "| job | cmd I | cmd J | median I | median J |
# ratio I/J | peak I | peak J |" appended to $BENCH_MD.
alt_md_row() {
  printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$1" \
    "$(show_cmd "${ALT_CMD[$2,$3]}")" "$(show_cmd "${ALT_CMD[$2,$4]}")" \
    "$(alt_median "$2" "$3")" "$(alt_median "$2" "$4")" "$(alt_ratio "$2" "$3" "$4")" \
    "$(alt_peak "$2" "$3")" "$(alt_peak "$2" "$4")" >> "$BENCH_MD"
}

md_header() {  # the column header of the paired tables
  printf '| job | tolp command | peer command | tolp median s | peer median s | ratio | tolp peak MiB | peer peak MiB |\n|---|---|---|---:|---:|---:|---:|---:|\n' >> "$BENCH_MD"
}

# Gzip inputs of realistic shape next to the plain ones: p<PAIRS>_R{1,2}.fastq.gz
# by gzip -6 and p<PAIRS>_R1.bgzf.fastq.gz by bgzip -l 6 -@ 8.
bench_gz_data() {
  local pairs=$1 p
  bench_data "$pairs"
  p="$BENCH_DATA/p${pairs}"
  for m in R1 R2; do
    if [ ! -s "${p}_$m.fastq.gz" ] || [ "${p}_$m.fastq" -nt "${p}_$m.fastq.gz" ]; then
      gzip -6 -c "${p}_$m.fastq" > "${p}_$m.fastq.gz.tmp" && mv "${p}_$m.fastq.gz.tmp" "${p}_$m.fastq.gz" &
    fi
  done
  if [ ! -s "${p}_R1.bgzf.fastq.gz" ] || [ "${p}_R1.fastq" -nt "${p}_R1.bgzf.fastq.gz" ]; then
    bgzip -l 6 -@ 8 -c "${p}_R1.fastq" > "${p}_R1.bgzf.fastq.gz.tmp" &&
      mv "${p}_R1.bgzf.fastq.gz.tmp" "${p}_R1.bgzf.fastq.gz"
  fi
  wait
}

# Thread counts clipped to this machine: clip_threads 1 2 4 8 15
clip_threads() {
  local nproc t
  nproc=$(nproc)
  for t in "$@"; do echo $((t < nproc ? t : nproc)); done | awk '!seen[$1]++' | paste -sd' '
}

machine_note() {  # one line on the machine, for the head of a table file
  printf '%s cores, load average %s at start; %s, REPS=%s, PAIRS=%s.\n' "$(nproc)" \
    "$(cut -d' ' -f1-3 /proc/loadavg)" "$(date -u '+%Y-%m-%d %H:%M UTC')" "$REPS" "$PAIRS"
}

# --- Reads for adapter and quality trimming --------------------------------
# adapter_data_prefix PAIRS [INSERT_MEAN] [INSERT_SD]: where bench_adapter_data
# puts those reads (the files add _R1.fastq, _R2.fastq, .gz and _made.tsv).
adapter_data_prefix() {
  echo "$BENCH_DATA/ad${1}_${2:-250}_${3:-80}"
}

# bench_adapter_data PAIRS [INSERT_MEAN] [INSERT_SD]: generates the pairs of
# bench/gen_adapter_reads.cpp once (again when the generator changed), with
# what was made in _made.tsv, and gzips both mates at pigz's default level.
bench_adapter_data() {
  local pairs=$1 mean=${2:-250} sd=${3:-80} p m gen
  gen=$(bench_binary gen_adapter_reads) || return 1
  p=$(adapter_data_prefix "$pairs" "$mean" "$sd")
  if [ ! -s "${p}_made.tsv" ] || [ "$gen" -nt "${p}_made.tsv" ]; then
    "$gen" "$p" "$pairs" "$mean" "$sd" > "${p}_made.tsv.tmp" || return 1
    mv "${p}_made.tsv.tmp" "${p}_made.tsv"
  fi
  for m in R1 R2; do
    if [ ! -s "${p}_$m.fastq.gz" ] || [ "${p}_$m.fastq" -nt "${p}_$m.fastq.gz" ]; then
      pigz -p "$(clip_threads 4)" -c "${p}_$m.fastq" > "${p}_$m.fastq.gz.tmp" || return 1
      mv "${p}_$m.fastq.gz.tmp" "${p}_$m.fastq.gz"
    fi
  done
}

# --- Reads with known inserts, for judging adapter trimming ----------------
# short_insert_prefix SHAPE PAIRS: where bench_short_insert_data puts them
# (the files add _R1.fastq, _R2.fastq, _truth.tsv and _made.tsv).
short_insert_prefix() {
  echo "$BENCH_DATA/si_${1}_${2}"
}

# bench_short_insert_data SHAPE PAIRS: generates the pairs of
# bench/gen_short_inserts.cpp (SHAPE short or ordinary) once, again when the
# generator changed, with what was made in _made.tsv.
bench_short_insert_data() {
  local p gen
  gen=$(bench_binary gen_short_inserts) || return 1
  p=$(short_insert_prefix "$1" "$2")
  if [ ! -s "${p}_made.tsv" ] || [ "$gen" -nt "${p}_made.tsv" ]; then
    "$gen" "$p" "$2" "$1" > "${p}_made.tsv.tmp" || { rm -f "${p}_made.tsv.tmp"; return 1; }
    mv "${p}_made.tsv.tmp" "${p}_made.tsv"
  fi
}
