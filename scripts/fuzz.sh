#!/usr/bin/env bash
# Builds the engine's libFuzzer target with clang and runs it for the given seconds (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
command -v clang++ >/dev/null || { echo "clang++ is needed for libFuzzer"; exit 1; }
mkdir -p build-fuzz/corpus
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -Isrc \
  tests/fuzz/fuzz_engine.cpp src/engine/*.cpp -o build-fuzz/fuzz_engine
./build-fuzz/fuzz_engine -max_total_time="$secs" -max_len=512 build-fuzz/corpus
