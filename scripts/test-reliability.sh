#!/usr/bin/env bash
# Fuzzes the INI engine: builds the libFuzzer targets in fuzz/ with clang
# (ASan + UBSan) and runs each for a while, seeded from tests/corpus. The other
# reliability tests (faults, crash loop, concurrent writers, hostile input)
# are ctest tests of the native preset.
#
# usage: scripts/test-reliability.sh            (60 s per target, as in CI)
#        FLTSIM_FUZZ_SECONDS=900 FLTSIM_FUZZ_JOBS=6 scripts/test-reliability.sh   (a long run)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh fuzz
seconds=${FLTSIM_FUZZ_SECONDS:-60}
# Several jobs fuzz in parallel, each with its log fuzz-N.log.
parallel=()
[ "${FLTSIM_FUZZ_JOBS:-1}" -gt 1 ] && parallel=(-jobs="$FLTSIM_FUZZ_JOBS" -workers="$FLTSIM_FUZZ_JOBS")

echo "== fuzz: INI engine under libFuzzer, ASan + UBSan, ${seconds} s per target"
cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j"$(nproc)" >/dev/null

for target in parse_fuzzer document_operations_fuzzer; do
  # Each target runs in a directory of its own, where its logs go; new
  # inputs go to its corpus there, and the checked-in seeds stay as they are.
  work=$root/build/fuzz/run-$target
  mkdir -p "$work/corpus"
  rm -f "$work"/fuzz-*.log
  log=$work/$target.log
  # A failing input is kept as run-$target/crash-* (or leak-, timeout-):
  #   build/fuzz/$target build/fuzz/run-$target/crash-...
  if ! (cd "$work" && "$root/build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 \
          -timeout=10 -rss_limit_mb=2048 "${parallel[@]}" -artifact_prefix="$work/" \
          -print_final_stats=1 corpus "$root/tests/corpus" >"$log" 2>&1); then
    tail -n 60 "$log" "$work"/fuzz-*.log 2>/dev/null >&2 || true
    echo "fuzz: $target failed; its logs are in $work" >&2
    exit 1
  fi
  runs=$( (grep -h -o 'stat::number_of_executed_units: *[0-9]*' "$log" "$work"/fuzz-*.log 2>/dev/null || true) |
         awk '{ total += $2 } END { print total + 0 }')
  echo "fuzz: $target: $runs executions, no failure"
done
