#!/usr/bin/env bash
# CI stage for the benchmarks: builds them (bench preset), checks that the
# warm benchmark starts and lays out its files, and makes one first call in a
# fresh process (AddFltSimEntry on corpus 06) so that the fresh-process path
# cannot rot. Timings are never judged here: CI machines are shared and
# small, and no timing belongs in a test. About 30 s on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native bench
echo "== perf: benchmarks build and start (not timed)"
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel "$(nproc)"
build/bench/bench/fltsim_bench --no-first-calls --benchmark_list_tests >/dev/null
echo "== perf: one first call in a fresh process"
build/bench/bench/fltsim_bench --first-call-smoke
