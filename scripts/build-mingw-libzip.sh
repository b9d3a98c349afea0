#!/usr/bin/env bash
# Builds libzip for fltsim.exe's .zip import: Debian's source package
# (apt-get source libzip), cross-compiled with mingw-w64 as a static library
# over Debian's mingw zlib (libz-mingw-w64-dev), without the encryption,
# bzip2 and xz methods, which repaints do not use. Debian ships no mingw
# libzip. The result is kept in build/mingw-libzip/TRIPLET (include/,
# lib/libzip.a), where cli/CMakeLists.txt finds it; a second run does
# nothing.
#
# usage: scripts/build-mingw-libzip.sh [i686-w64-mingw32] [x86_64-w64-mingw32]   (both by default)
set -euo pipefail
cd "$(dirname "$0")/.."

root=$PWD/build/mingw-libzip
triplets=("$@")
[ ${#triplets[@]} -eq 0 ] && triplets=(i686-w64-mingw32 x86_64-w64-mingw32)

missing=()
for triplet in "${triplets[@]}"; do
  [ -f "$root/$triplet/lib/libzip.a" ] || missing+=("$triplet")
done
[ ${#missing[@]} -eq 0 ] && exit 0

scripts/install-deps.sh windows

# The source package, unpacked and patched as Debian builds it.
source_dir=
[ -d "$root/source" ] && source_dir=$(find "$root/source" -maxdepth 1 -type d -name 'libzip-*' | head -1)
if [ -z "$source_dir" ]; then
  rm -rf "$root/source"
  mkdir -p "$root/source"
  (cd "$root/source" && apt-get source -qq libzip >/dev/null 2>"$root/source/apt-get.log") || {
    cat "$root/source/apt-get.log" >&2
    echo "build-mingw-libzip: apt-get source libzip failed" >&2
    exit 1
  }
  source_dir=$(find "$root/source" -maxdepth 1 -type d -name 'libzip-*' | head -1)
fi

for triplet in "${missing[@]}"; do
  case $triplet in
    i686-w64-mingw32) toolchain=cmake/mingw-i686.cmake ;;
    x86_64-w64-mingw32) toolchain=cmake/mingw-x86_64.cmake ;;
    *) echo "build-mingw-libzip: unknown triplet $triplet" >&2; exit 2 ;;
  esac
  echo "== libzip for $triplet, from $(basename "$source_dir")"
  build=$root/build-$triplet
  rm -rf "$build" "$root/$triplet.partial"
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$root/$triplet.partial" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    >"$build.log" 2>&1 &&
  cmake --build "$build" >>"$build.log" 2>&1 &&
  cmake --install "$build" >>"$build.log" 2>&1 || {
    tail -20 "$build.log" >&2
    echo "build-mingw-libzip: the build for $triplet failed (all of it in $build.log)" >&2
    exit 1
  }
  # Whole or not at all: an interrupted build leaves no cache that looks done.
  mv "$root/$triplet.partial" "$root/$triplet"
  rm -rf "$build" "$build.log"
done
