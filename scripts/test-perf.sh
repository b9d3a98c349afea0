#!/usr/bin/env bash
# CI stage for the benchmarks: builds them (bench preset) and checks that the
# benchmark starts and lays out its files. Timings are never taken here: CI
# machines are shared and small, and no timing belongs in a test. About 30 s
# on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native bench
echo "== perf: benchmarks build and start (not run)"
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel "$(nproc)"
build/bench/bench/fltsim_bench --no-peak-memory --benchmark_list_tests >/dev/null
