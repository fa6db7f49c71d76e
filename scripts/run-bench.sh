#!/usr/bin/env bash
# Runs every benchmark program in the given build folder and prints its table.
set -euo pipefail
dir=${1:-build-bench}
for b in "$dir"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$b" --benchmark_counters_tabular=true
done
