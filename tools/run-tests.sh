#!/usr/bin/env bash
# Runs the C++ tests (ctest), the R tests (testthat), the command-line
# program's tests and the Snakemake workflow's tests, then prints one line
# "N passed, N failed" over all.
# Exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/cpp"
jobs=$(nproc 2>/dev/null || echo 2)
export R_LIBS="$root/.Rlib" R_LIBS_USER="$root/.Rlib"

cpp_passed=0; cpp_failed=0
if cmake -S "$root/tests/cpp" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build.log" 2>&1 &&
   cmake --build "$build" -j"$jobs" >> "$build.log" 2>&1; then
  (cd "$build" && ctest --output-on-failure -j"$jobs") | tee "$build-ctest.log"
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$build-ctest.log" | tail -1)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary")
  cpp_failed=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$summary")
  if [ -z "$summary" ]; then cpp_failed=1; total=1; fi
  cpp_passed=$((total - cpp_failed))
else
  cat "$build.log"
  echo "C++ test build failed"
  cpp_failed=1
fi

r_counts=$(mktemp)
Rscript "$root/tests/run-tests.R" "$r_counts"
read -r r_passed r_failed < "$r_counts" || { r_passed=0; r_failed=1; }
rm -f "$r_counts"

cli_passed=0; cli_failed=1
cli_build="$root/build/cli"
if cmake -S "$root/cli" -B "$cli_build" -DCMAKE_BUILD_TYPE=Release -DTOLP_BIN_DIR="$root/build/bin" \
     > "$cli_build.log" 2>&1 && cmake --build "$cli_build" -j"$jobs" >> "$cli_build.log" 2>&1; then
  cli_counts=$(mktemp)
  bash "$root/tests/cli/run.sh" "$cli_counts"
  read -r cli_passed cli_failed < "$cli_counts" || { cli_passed=0; cli_failed=1; }
  rm -f "$cli_counts"
else
  cat "$cli_build.log"
  echo "command-line program build failed"
fi

# Skipped (not failed) where snakemake or multiqc is missing.
workflow_counts=$(mktemp)
bash "$root/tests/workflow/run.sh" "$workflow_counts"
read -r workflow_passed workflow_failed workflow_skipped < "$workflow_counts" ||
  { workflow_passed=0; workflow_failed=1; workflow_skipped=0; }
rm -f "$workflow_counts"

passed=$((cpp_passed + r_passed + cli_passed + workflow_passed))
failed=$((cpp_failed + r_failed + cli_failed + workflow_failed))
echo "C++: $cpp_passed passed, $cpp_failed failed; R: $r_passed passed, $r_failed failed;" \
  "CLI: $cli_passed passed, $cli_failed failed;" \
  "workflow: $workflow_passed passed, $workflow_failed failed, $workflow_skipped skipped"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
