#!/usr/bin/env bash
# Builds fltsim.dll and fltsim.exe for 32-bit and 64-bit Windows, each with
# the builtin and the win32 profile implementation, and runs their tests
# under Wine: the export-level suite, the export table, the livery installer
# host and the comparison with the Linux library's bytes. Then the release
# zip (scripts/package-windows.sh) and its contents.
#
# usage: scripts/test-windows.sh        (installs what is missing when root)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native windows
scripts/build-mingw-libzip.sh  # fltsim.exe's .zip import; kept in build/

jobs=$(nproc)
wineserver=/usr/lib/wine/wineserver

# A prefix of our own, so that a user's Wine setup plays no part. Wine's
# server and services start once here; without that every test would wait
# for them, or the run would hang.
export WINEPREFIX="${FLTSIM_WINEPREFIX:-$PWD/build/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no runtime installers to offer
mkdir -p "$WINEPREFIX"
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wineserver" -p 2>/dev/null || true  # a server already running for it is fine
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1

# The Linux library that the 32-bit DLL's bytes are compared with.
echo "== windows: the Linux library to compare with"
[ -f build/native/CMakeCache.txt ] || cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" >/dev/null

for preset in windows-x86 windows-x64 windows-x86-win32 windows-x64-win32; do
  echo "== $preset: fltsim.dll, fltsim.exe and the tests under Wine"
  cmake --preset "$preset" -DFLTSIM_LINUX_BUILD_DIR="$PWD/build/native" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== release: the zip for Windows users and installer authors"
zip=$(scripts/package-windows.sh | tail -1)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-x64/CMakeCache.txt)
cmake -DZIP="$PWD/$zip" -DVERSION="$version" -DSOURCE="$PWD" -DWORK="$PWD/build/release-zip" \
  -DWINE_X86=/usr/lib/wine/wine -DWINE_X64=/usr/lib/wine/wine64 \
  -DOBJDUMP_X86=i686-w64-mingw32-objdump -DOBJDUMP_X64=x86_64-w64-mingw32-objdump \
  -P tests/windows/check_release_zip.cmake
