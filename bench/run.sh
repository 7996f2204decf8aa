#!/usr/bin/env bash
# Every benchmark, one after the other; tables land in bench/results/.
set -euo pipefail
cd "$(dirname "$0")"
for b in convert_plain formats parallel match qc run_r; do
  echo "== $b"
  bash "$b.sh"
done
