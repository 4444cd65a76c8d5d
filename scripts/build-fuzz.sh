#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer programs with clang in build-fuzz/ (installing clang and
# its fuzzer runtime if missing): all of them, or the targets named (fuzz_NAME).
#   scripts/build-fuzz.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTELMARO_FUZZ=ON -DTELMARO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_targets)
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}" >/dev/null
