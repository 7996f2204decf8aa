#!/usr/bin/env bash
# ThreadSanitizer run of the C++ engine tests: the same CMake build as the
# normal one, compiled and linked with -fsanitize=thread, then ctest. Any
# report fails the run (halt_on_error). Usage: tests/cpp/tsan.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-tsan}
jobs=${JOBS:-6}

cmake -S "$root/tests/cpp" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" > "$build.cmake.log" 2>&1 ||
  { cat "$build.cmake.log"; exit 1; }
cmake --build "$build" -j"$jobs"

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$root/tests/cpp/tsan.supp ${TSAN_OPTIONS:-}"
cd "$build" && ctest --output-on-failure -j"$jobs"
