#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (default 60) with libFuzzer, in JOBS
# processes at once (default 1) that share the target's working corpus.
# Each target starts from its committed seed corpus fuzz/corpus/NAME; inputs that crash are saved
# to fuzz/crashes/NAME, where ./test.sh replays them from then on. New corpus entries found on
# the way stay in build-fuzz/corpus/NAME. FUZZ_ARGS adds libFuzzer options to every process
# (FUZZ_ARGS=-max_len=2048 keeps the inputs short, and so the executions many).
#   [FUZZ_ARGS=...] ./fuzz.sh [SECONDS] [JOBS] [NAME...]
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
jobs=${2:-1}
shift $(($# < 2 ? $# : 2))
# Targets that write files (the settings round trip) write them in memory where the system has
# a tmpfs: syncing a file on disk would make them run some thirty times slower.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do names+=("$(basename "$dir")"); done
fi
status=0
total=0
for name in "${names[@]}"; do
  dir=fuzz/corpus/$name
  scripts/build-fuzz.sh "fuzz_$name"
  work=build-fuzz/corpus/$name
  crashes=fuzz/crashes/$name
  mkdir -p "$work" "$crashes"
  rm -f build-fuzz/fuzz_"$name".*.log
  echo "== $name: ${seconds}s x $jobs${FUZZ_ARGS:+ ($FUZZ_ARGS)}"
  pids=()
  for ((j = 0; j < jobs; j++)); do
    # shellcheck disable=SC2086  # FUZZ_ARGS holds several options
    ASAN_OPTIONS=detect_leaks=1 build-fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/" ${FUZZ_ARGS:-} "$work" "$dir" >"build-fuzz/fuzz_$name.$j.log" 2>&1 &
    pids+=($!)
  done
  for ((j = 0; j < jobs; j++)); do
    if ! wait "${pids[$j]}"; then
      echo "   FOUND A CRASH: see build-fuzz/fuzz_$name.$j.log and $crashes/"
      status=1
    fi
  done
  runs=$(cat build-fuzz/fuzz_"$name".*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}')
  total=$((total + runs))
  echo "   executions: $runs"
done
echo "== executions in all: $total"
exit $status
