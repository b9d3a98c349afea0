#!/usr/bin/env bash
# Writes the release for Windows users and installer authors,
# dist/fltsim-VERSION-windows.zip: fltsim.exe and fltsim.dll (32- and
# 64-bit, builtin profile) with the DLL's .def and import library, the
# header, the NSIS and Inno Setup examples, the README, the docs and
# README-windows.txt for simmers. Builds what is missing first (the
# windows-x86 and windows-x64 presets, libzip for .zip import).
#
# usage: scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native windows
scripts/build-mingw-libzip.sh
for preset in windows-x86 windows-x64; do
  cmake --preset $preset >/dev/null
  cmake --build --preset $preset --target fltsim fltsim_cli >/dev/null
  # A release without .zip import would tell every simmer to unpack first.
  if ! grep -q '^libzip_DIR:PATH=.*/libzip$' build/$preset/CMakeCache.txt; then
    echo "package-windows: build/$preset has no libzip; fltsim.exe would import no .zip" >&2
    exit 1
  fi
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-x64/CMakeCache.txt)
name=fltsim-$version-windows
stage=build/package/$name
rm -rf build/package
mkdir -p "$stage/include" "$stage/examples" "$stage/docs" dist

for arch in x86 x64; do
  mkdir "$stage/$arch"
  cp build/windows-$arch/src/fltsim.dll build/windows-$arch/src/libfltsim.dll.a \
     build/windows-$arch/cli/fltsim.exe "$stage/$arch/"
  cp src/frame/exports.def "$stage/$arch/fltsim.def"
  # Not stripped: these are the bytes the tests ran (the export checks read
  # the symbols to find each export's code).
done
cp include/fltsim.h "$stage/include/"
cp -R examples/nsis examples/inno "$stage/examples/"
cp README.md "$stage/"
cp docs/*.md "$stage/docs/"
# Notepad of older Windows shows a file with LF endings as one line.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/README-windows.txt >"$stage/README-windows.txt"

rm -f "dist/$name.zip"
(cd build/package && cmake -E tar cf "../../dist/$name.zip" --format=zip "$name")
echo "dist/$name.zip"
