#!/usr/bin/env bash
# ThreadSanitizer run of the C++ engine tests: the same CMake build as the
# normal one, compiled and linked with -fsanitize=thread, then ctest. The
# first report fails the run (halt_on_error).
#
# oneTBB's scheduler lives in libtbb, and Debian's libtbb is not
# instrumented: ThreadSanitizer would not see the synchronisation by which a
# task's data passes from the thread that spawns it to the thread that runs
# it, and would report every such hand-off as a race. So the script builds
# the installed oneTBB version once from Debian's own source package (apt-get
# source, into the build directory) with oneTBB's TBB_SANITIZE=thread, and
# links the tests against that build. No suppressions are needed.
#
# Usage: tests/cpp/tsan.sh [build-dir]     (default: build-tsan)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:-$root/build-tsan}" && cd "${1:-$root/build-tsan}" && pwd)
jobs=${JOBS:-6}

tbb_package=$(dpkg-query -W -f='${source:Package}' libtbb-dev)
tbb_version=$(dpkg-query -W -f='${source:Version}' libtbb-dev)
tbb_prefix=$build/onetbb-tsan

build_instrumented_tbb() {
  local work=$build/onetbb-src
  rm -rf "$work" "$tbb_prefix"
  mkdir -p "$work/lists/partial"
  # Source entries for the release this machine runs, kept apart from the
  # system's apt configuration.
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  printf '%s\n' \
    "deb-src http://deb.debian.org/debian $codename main" \
    "deb-src http://deb.debian.org/debian $codename-updates main" \
    "deb-src http://deb.debian.org/debian-security $codename-security main" > "$work/sources.list"
  local apt=(apt-get -q -o "Dir::Etc::SourceList=$work/sources.list"
             -o "Dir::Etc::SourceParts=/dev/null" -o "Dir::State::Lists=$work/lists")
  "${apt[@]}" update > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
  (cd "$work" && "${apt[@]}" source --download-only "$tbb_package=$tbb_version") >> "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; exit 1; }
  (cd "$work" && dpkg-source -x --no-check ./*.dsc source) >> "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; exit 1; }
  cmake -S "$work/source" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTBB_SANITIZE=thread -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF -DTBBMALLOC_BUILD=OFF \
    -DTBB_STRICT=OFF -DCMAKE_INSTALL_PREFIX="$tbb_prefix" > "$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log"; exit 1; }
  cmake --build "$work/build" -j"$jobs" > "$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
  cmake --install "$work/build" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
  echo "$tbb_version" > "$tbb_prefix/.version"
}

if [ "$(cat "$tbb_prefix/.version" 2>/dev/null)" != "$tbb_version" ]; then
  echo "Building oneTBB $tbb_version with ThreadSanitizer into $tbb_prefix"
  build_instrumented_tbb
fi
tbb_config=$(dirname "$(find "$tbb_prefix" -name TBBConfig.cmake | head -1)")

cmake -S "$root/tests/cpp" -B "$build/cpp" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DTBB_DIR="$tbb_config" > "$build/cmake.log" 2>&1 ||
  { cat "$build/cmake.log"; exit 1; }
cmake --build "$build/cpp" -j"$jobs"

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
cd "$build/cpp" && ctest --output-on-failure -j"$jobs"
