#!/usr/bin/env bash
# Builds the benchmarks with the `bench` preset (optimised, no sanitizers)
# and runs them: every operation on every corpus file and on generated files
# of 10 to 10,000 variations, against the floor of reading the file and
# writing it back atomically; then peak memory on the largest file, a summary
# table and the goals. Arguments go to the benchmark (Google Benchmark flags,
# --no-peak-memory). Takes about 30 minutes; exits 1 when a goal is missed.
#
# The run's summary table and goals, as the benchmark prints them, are
# written to docs/benchmarks.md with the date, the machine and the commit.
# FLTSIM_BENCH_REPORT=FILE writes them to FILE instead; FLTSIM_BENCH_REPORT=
# (empty) writes no report.
set -euo pipefail
cd "$(dirname "$0")/.."

report=${FLTSIM_BENCH_REPORT-docs/benchmarks.md}

scripts/install-deps.sh native bench
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel "$(nproc)" >/dev/null

output=$(mktemp)
trap 'rm -f "$output"' EXIT
started=$(date -u '+%Y-%m-%d %H:%M UTC')
# The benchmark's files live in the temporary directory: its file system is
# part of what is measured.
bench_dir=${TMPDIR:-/tmp}
# Three repetitions, reported by their median: the disk and a shared machine
# make single runs of a few milliseconds noisy. The context lines (cores,
# load) go to stderr; both streams are kept for the report.
set +e
build/bench/bench/fltsim_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 "$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
set -e
minutes=$((SECONDS / 60))

[ -n "$report" ] || exit "$status"
if ! grep -q '^| operation |' "$output"; then
  echo "bench: the run printed no summary table; $report is left as it was" >&2
  exit "$status"
fi

cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//' || true)
memory=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
file_system=$(df -PT "$bench_dir" | awk 'NR == 2 { print $2 }')
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
git diff --quiet HEAD 2>/dev/null || commit="$commit, with uncommitted changes"
arguments=""
[ $# -gt 0 ] && arguments=$(printf ' %q' "$@")

mkdir -p "$(dirname "$report")"
{
  echo "# Benchmark results"
  echo
  echo "Written by \`scripts/bench.sh\` from the benchmark's own output; the next"
  echo "run replaces this file. How the figures are measured, and what the goals"
  echo "mean: [performance.md](performance.md)."
  echo
  echo "## Run of $started"
  echo
  echo "- command: \`scripts/bench.sh$arguments\` (exit status $status, $minutes min)"
  echo "- commit: $commit"
  echo "- machine: ${cpu:-unknown CPU}, $(nproc) cores, $memory, $(uname -sr)"
  echo "- benchmark files in $bench_dir ($file_system)"
  grep -E '^(Run on|Load Average)' "$output" | sed 's/^/- benchmark context: /' || true
  echo
  # The table: from its heading to the first line that is not a row.
  awk '/^\| operation \|/ { on = 1 } on && !/^\|/ { exit } on' "$output"
  echo
  echo "Goals, as the run printed them:"
  echo
  echo '```'
  awk '/^Goals$/ { on = 1; next } on && /^  (met|MISSED)/ { sub(/^  /, ""); print }' "$output"
  echo '```'
} >"$report"
echo "bench: wrote $report"
exit "$status"
