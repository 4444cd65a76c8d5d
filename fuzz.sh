#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (default 60) with libFuzzer.
# Each target starts from its committed seed corpus fuzz/corpus/NAME; inputs that crash are saved
# to fuzz/crashes/NAME, where ./test.sh replays them from then on. New corpus entries found on
# the way stay in build-fuzz/corpus/NAME.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
scripts/deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTELMARO_FUZZ=ON -DTELMARO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
status=0
for dir in fuzz/corpus/*/; do
  name=$(basename "$dir")
  cmake --build build-fuzz -j"$(nproc)" --target "fuzz_$name" >/dev/null
  work=build-fuzz/corpus/$name
  crashes=fuzz/crashes/$name
  mkdir -p "$work" "$crashes"
  log=build-fuzz/fuzz_$name.log
  echo "== $name: ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 build-fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$dir" >"$log" 2>&1; then
    echo "   FOUND A CRASH: see $log and $crashes/"
    status=1
  fi
  grep -E '^stat::number_of_executed_units' "$log" | sed 's/^stat::number_of_executed_units: */   executions: /' || true
done
exit $status
