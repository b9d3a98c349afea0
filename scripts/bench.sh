#!/usr/bin/env bash
# Builds the benchmarks with the `bench` preset (optimised, no sanitizers)
# and runs them: every operation on every corpus file and on generated files
# of 10 to 10,000 variations, against the floor of reading the file and
# writing it back atomically; then peak memory on the largest file, a summary
# table and the goals. Arguments go to the benchmark (Google Benchmark flags,
# --no-peak-memory). Takes about 30 minutes; exits 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native bench
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel "$(nproc)" >/dev/null
# Three repetitions, reported by their median: the disk and a shared machine
# make single runs of a few milliseconds noisy.
exec build/bench/bench/fltsim_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 "$@"
