#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in the ordinary build (build/) and
# under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/); between the two it builds
# the fuzz targets with clang (build-fuzz/). Exits non-zero on any failure or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen

scripts/build.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")

# The fuzz targets built with clang as ./fuzz.sh builds them, without fuzzing (the tests above
# replay their corpora): clang takes some code that gcc takes and some that it refuses.
scripts/build-fuzz.sh

scripts/build.sh build-asan -DTELMARO_SANITIZE=ON -DTELMARO_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
