#!/usr/bin/env bash
# Builds every libFuzzer target tests/fuzz/fuzz_<name>.cpp (or only the
# names given) with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# against the engine sources (src/ without src/r).
#
#   tests/fuzz/build.sh [-o OUTDIR] [-j JOBS] [name ...]
#   OUTDIR/fuzz_fastq -max_total_time=600 OUTDIR/corpus/fastq tests/fuzz/corpus/fastq
#
# OUTDIR defaults to build-fuzz at the repository root. Engine objects are
# rebuilt only when a source or any header under src/ or inst/include is
# newer than the archive.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/build-fuzz
jobs=4
while getopts "o:j:" opt; do
  case $opt in
    o) out=$(mkdir -p "$OPTARG" && cd "$OPTARG" && pwd) ;;
    j) jobs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

cxx=${CXX:-clang++}
command -v "$cxx" > /dev/null || { echo "build.sh: $cxx not found (apt-get install clang)" >&2; exit 1; }
flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
       -fno-sanitize-recover=undefined -I"$root/src" -I"$root/inst/include" -I"$root/tests/fuzz")
libs=(-lzstd -ldeflate -lisal -lhts -lz -ltbb -lpthread)

if [ $# -gt 0 ]; then
  targets=()
  for name in "$@"; do targets+=("$root/tests/fuzz/fuzz_${name#fuzz_}.cpp"); done
else
  targets=("$root"/tests/fuzz/fuzz_*.cpp)
fi
for target in "${targets[@]}"; do
  [ -f "$target" ] || { echo "build.sh: no fuzz target $target" >&2; exit 1; }
done

mkdir -p "$out/obj"
archive=$out/libtolp_engine_fuzz.a
cd "$root/src"
sources=$(ls core/*.cpp io/*.cpp container/*.cpp engine/*.cpp ops/*.cpp match/*.cpp 2> /dev/null)
stale=yes
if [ -f "$archive" ]; then
  stale=$(find core io container engine ops match ../inst/include -newer "$archive" \
            \( -name '*.h' -o -name '*.cpp' \) | head -n 1)
fi
if [ -n "$stale" ]; then
  echo "build.sh: compiling the engine into $archive"
  rm -f "$out"/obj/*.o "$archive"
  running=0
  for src in $sources; do
    # Coverage instrumentation without libFuzzer's main: each target links its own.
    "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$out/obj/${src//\//_}.o" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
  done
  wait
  for src in $sources; do
    [ -f "$out/obj/${src//\//_}.o" ] || { echo "build.sh: $src failed to compile" >&2; exit 1; }
  done
  ar rcs "$archive" "$out"/obj/*.o
fi

for target in "${targets[@]}"; do
  name=$(basename "$target" .cpp)
  echo "build.sh: linking $out/$name"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "$target" "$archive" "${libs[@]}" -o "$out/$name"
  mkdir -p "$out/corpus/${name#fuzz_}"
done
