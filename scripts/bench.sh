#!/usr/bin/env bash
# Builds the benchmarks with the `bench` preset (optimised, no sanitizers)
# and runs them:
#  1. every export's first call in a fresh process against the floor (read
#     the file, write the bytes the call writes, atomically) on the corpus
#     files and on generated files of 1,000 to 100,000 variations in LF and
#     CR LF, `fltsim set` against a floor process, a call beside 100,000
#     other files, and the goals;
#  2. the warm table: Google Benchmark's loop in one process;
#  3. under Wine (scripts/bench-wine.sh), the x86 and x64 DLLs' first calls
#     against a Windows floor; FLTSIM_BENCH_WINE=0 leaves it out.
# Arguments go to fltsim_bench (--first-call-repetitions=N, --sizes=N,N,...
# for the generated files, --no-warm, --no-first-calls, Google Benchmark
# flags). Takes about 25 minutes (--no-warm: about 5); exits 1 when a goal is
# missed or not measured, after writing the report.
#
# The tables and goals, as the benchmarks print them, are written to
# docs/benchmarks.md with the date, the machine and the commit.
# FLTSIM_BENCH_REPORT=FILE writes them to FILE instead; FLTSIM_BENCH_REPORT=
# (empty) writes no report.
set -euo pipefail
cd "$(dirname "$0")/.."

report=${FLTSIM_BENCH_REPORT-docs/benchmarks.md}
with_wine=${FLTSIM_BENCH_WINE:-1}

scripts/install-deps.sh native bench
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel "$(nproc)" >/dev/null

output=$(mktemp)
linux_tables=$(mktemp)
wine_tables=$(mktemp)
trap 'rm -f "$output" "$linux_tables" "$wine_tables"' EXIT
started=$(date -u '+%Y-%m-%d %H:%M UTC')
# The benchmark's files live in the temporary directory: its file system is
# part of what is measured.
bench_dir=${TMPDIR:-/tmp}
# Seven first calls of each kind, and three warm repetitions, reported by
# their medians: the disk and a shared machine make single calls of a few
# milliseconds noisy (the warm table, which carries no goal, at 0.1 s each).
# The context lines (cores, load) go to stderr; both
# streams are kept for the report.
set +e
build/bench/bench/fltsim_bench --first-call-repetitions=7 --report="$linux_tables" \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.1 "$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
wine_status=skipped
if [ "$with_wine" != 0 ]; then
  FLTSIM_BENCH_WINE_REPORT="$wine_tables" scripts/bench-wine.sh 7
  wine_status=$?
  [ "$wine_status" -eq 0 ] || status=1
fi
set -e
minutes=$((SECONDS / 60))

[ -n "$report" ] || exit "$status"
if ! grep -q '^| operation |' "$linux_tables"; then
  echo "bench: the run printed no table; $report is left as it was" >&2
  exit "$status"
fi

cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//' || true)
memory=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
file_system=$(df -PT "$bench_dir" | awk 'NR == 2 { print $2 }')
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
git diff --quiet HEAD 2>/dev/null || commit="$commit, with uncommitted changes"
wine_version=$(/usr/lib/wine/wine64 --version 2>/dev/null || echo "no Wine")
arguments=""
[ $# -gt 0 ] && arguments=$(printf ' %q' "$@")

mkdir -p "$(dirname "$report")"
{
  echo "# Benchmark results"
  echo
  echo "Written by \`scripts/bench.sh\` from the benchmarks' own output; the next"
  echo "run replaces this file. How the figures are measured, and what the goals"
  echo "mean: [performance.md](performance.md)."
  echo
  echo "## Run of $started"
  echo
  echo "- command: \`scripts/bench.sh$arguments\` (exit status $status, $minutes min;" \
    "Wine part: $wine_status)"
  echo "- commit: $commit"
  echo "- machine: ${cpu:-unknown CPU}, $(nproc) cores, $memory, $(uname -sr), $wine_version"
  echo "- benchmark files in $bench_dir ($file_system)"
  grep -E '^(Run on|Load Average)' "$output" | sed 's/^/- benchmark context: /' || true
  # The first calls, then the Windows DLLs, then the warm table.
  awk '/^## Warm/ { exit } { print }' "$linux_tables"
  if [ -s "$wine_tables" ]; then
    echo
    echo "## Windows DLLs under Wine, first calls against the Windows floor"
    echo
    echo "Medians of 7 pairs; the Windows floor reads the file and writes the bytes the call"
    echo "writes (1 MiB writes, FlushFileBuffers, MoveFileExA with write-through). Under Wine"
    echo "each system call is a round trip to its server, so these say how the DLL's own work"
    echo "compares with the floor, not what a Windows disk costs."
    cat "$wine_tables"
  fi
  awk '/^## Warm/ { on = 1 } on' "$linux_tables"
} >"$report"
echo "bench: wrote $report"
exit "$status"
