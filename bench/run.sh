#!/usr/bin/env bash
# Every benchmark, one after the other; tables land in bench/results/.
# Name some to run only those: bench/run.sh parallel match
set -euo pipefail
cd "$(dirname "$0")"
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(convert_plain formats parallel match qc run_r gzip scaling preprocess trim_accuracy engine)
for b in "${benches[@]}"; do
  echo "== $b"
  bash "$b.sh"
done
