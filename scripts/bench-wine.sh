#!/usr/bin/env bash
# The Windows half of the benchmarks: builds the 32-bit and the 64-bit
# fltsim.dll and fltsim_first_call.exe (bench/wine/first_call.cpp), and runs
# each DLL's first calls under Wine against a Windows floor measured by the
# same program (it reads the file and writes the bytes the call writes): on
# corpus 01 and on generated files of 1,000 and 10,000 variations (LF and
# CR LF). Prints a Markdown table per DLL and, for the 32-bit DLL, the goal
# table (its add on corpus 01 and on 1,000 variations at most 2× the Windows
# floor). Exits 1 when a goal is missed or a call failed.
#
# usage: scripts/bench-wine.sh [REPETITIONS]     (7 by default)
# FLTSIM_BENCH_WINE_REPORT=FILE also writes the tables and goals to FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native windows

repetitions="${1:-7}"
report="${FLTSIM_BENCH_WINE_REPORT:-}"
corpus_file=tests/corpus/01-lf-115-variations-ai-traffic.cfg
jobs=$(nproc)
wineserver=/usr/lib/wine/wineserver

# A prefix of our own, as the Windows test stage does.
export WINEPREFIX="${FLTSIM_WINEPREFIX:-$PWD/build/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
scratch=$(mktemp -d)
output=$(mktemp)
trap 'rm -rf "$scratch" "$output"; "$wineserver" -k 2>/dev/null || true' EXIT
"$wineserver" -p 2>/dev/null || true
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1

status=0
for arch in x86 x64; do
  preset=windows-$arch
  wine=/usr/lib/wine/wine64
  [ "$arch" = x86 ] && wine=/usr/lib/wine/wine  # wine64 runs no 32-bit program
  cmake --preset "$preset" -DFLTSIM_BUILD_BENCH=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target fltsim fltsim_first_call >/dev/null
  mkdir -p "$scratch/$arch"
  echo "== $arch: fltsim.dll's first calls against the Windows floor, under Wine" >&2
  # The program writes text-mode output: its CR LF becomes LF here.
  set +e
  "$wine" "build/$preset/bench/fltsim_first_call.exe" "build/$preset/src/fltsim.dll" \
    "$corpus_file" "$scratch/$arch" "$repetitions" | tr -d '\r' >"$output"
  code=${PIPESTATUS[0]}
  set -e
  cat "$output"
  if [ "$code" -ne 0 ]; then status=1; fi
  if [ -n "$report" ]; then
    { echo; echo "### $arch DLL"; echo; cat "$output"; } >>"$report"
  fi
done
exit "$status"
