#!/usr/bin/env bash
# The engine's libFuzzer target, built with clang.
#   scripts/fuzz.sh [SECONDS]   fuzzes for SECONDS (default 60) with inputs up to 64 KiB, starting
#                               from the seeds in tests/fuzz/corpus; the corpus grows in
#                               build-fuzz/corpus and crashes land in build-fuzz/artifacts
#   scripts/fuzz.sh coverage    replays build-fuzz/corpus through a coverage build and prints the
#                               line and branch coverage of src/engine (needs llvm-profdata/llvm-cov)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null || { echo "clang++ is needed for libFuzzer"; exit 1; }
mkdir -p build-fuzz/corpus build-fuzz/artifacts
srcs=(tests/fuzz/fuzz_engine.cpp src/engine/*.cpp)

if [[ ${1:-} == coverage ]]; then
    clang++ -std=c++20 -O1 -g -Isrc -fsanitize=fuzzer -fprofile-instr-generate -fcoverage-mapping \
        "${srcs[@]}" -o build-fuzz/fuzz_engine_cov
    rm -f build-fuzz/cov.profraw
    LLVM_PROFILE_FILE=build-fuzz/cov.profraw ./build-fuzz/fuzz_engine_cov -runs=0 -max_len=65536 \
        build-fuzz/corpus tests/fuzz/corpus
    llvm-profdata merge -sparse build-fuzz/cov.profraw -o build-fuzz/cov.profdata
    llvm-cov report ./build-fuzz/fuzz_engine_cov -instr-profile=build-fuzz/cov.profdata src/engine
    exit 0
fi

secs=${1:-60}
# UB stops the run like a crash does, so that the input is kept. Inputs may reach 64 KiB from the
# first minute on (-len_control=0): the engine's slow paths show only on long scores.
clang++ -std=c++20 -O1 -g -Isrc -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    "${srcs[@]}" -o build-fuzz/fuzz_engine
./build-fuzz/fuzz_engine -max_total_time="$secs" -max_len=65536 -len_control=0 -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus tests/fuzz/corpus
