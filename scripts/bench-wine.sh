#!/usr/bin/env bash
# The Windows half of the benchmarks: builds the 64-bit fltsim.dll with the
# builtin and with the win32 profile implementation, and times
# AddFltSimEntry through each on corpus 01 under Wine, in one run, with
# their ratio. Arguments: [FILE] [CALLS] (corpus 01 and 9 by default).
# Exits 1 when the builtin is not at least 100 times faster.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native windows

file="${1:-tests/corpus/01-lf-115-variations-ai-traffic.cfg}"
calls="${2:-9}"
jobs=$(nproc)
wineserver=/usr/lib/wine/wineserver

# A prefix of our own, as the Windows test stage does.
export WINEPREFIX="${FLTSIM_WINEPREFIX:-$PWD/build/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wineserver" -p 2>/dev/null || true
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1

cmake --preset windows-x64 -DFLTSIM_BUILD_BENCH=ON >/dev/null
cmake --build --preset windows-x64 -j "$jobs" --target fltsim fltsim_profile_ratio >/dev/null
cmake --preset windows-x64-win32 >/dev/null
cmake --build --preset windows-x64-win32 -j "$jobs" --target fltsim >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; "$wineserver" -k 2>/dev/null || true' EXIT
cp "$file" "$scratch/aircraft.cfg"
/usr/lib/wine/wine64 build/windows-x64/bench/fltsim_profile_ratio.exe \
  build/windows-x64/src/fltsim.dll build/windows-x64-win32/src/fltsim.dll \
  "$scratch/aircraft.cfg" "$calls"
