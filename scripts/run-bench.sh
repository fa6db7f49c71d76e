#!/usr/bin/env bash
# Runs every benchmark program in the given build folder and prints its table.
set -euo pipefail
dir=${1:-build-bench}
for b in "$dir"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  # The sound benchmark takes a mode and a PulseAudio server of its own: it is run by hand.
  if [ "$(basename "$b")" = bench_sound ]; then
    echo "== bench_sound: run by hand, as the head of bench/bench_sound.cpp says"
    continue
  fi
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$b" --benchmark_counters_tabular=true
done
