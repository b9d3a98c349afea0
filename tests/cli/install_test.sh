#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds the example host
# against the installed tree in both ways a host project does: find_package
# and pkg-config. Each host adds a variation to a copy of the example, and the
# installed fltsim tool must then list it.
#
# usage: install_test.sh BUILD_DIR SOURCE_DIR CXX [EXTRA_CXX_FLAGS]
set -euo pipefail
build_dir=$1 source_dir=$2 cxx=$3 extra_flags=${4:-}

command -v pkg-config >/dev/null ||
  { echo "install_test: pkg-config is missing (scripts/install-deps.sh cli)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for installed in include/fltsim.h bin/fltsim lib/pkgconfig/fltsim.pc \
                 lib/cmake/fltsim/fltsimConfig.cmake lib/cmake/fltsim/fltsimConfigVersion.cmake; do
  [ -e "$prefix/$installed" ] || { echo "not installed: $installed" >&2; exit 1; }
done

# Runs one host on a fresh copy of the example and checks the result with the
# installed tool.
try_host() {
  local host=$1 how=$2
  local aircraft=$work/$how
  cp -R "$source_dir/examples/aircraft" "$aircraft"
  "$host" "$aircraft/aircraft.cfg" "Skylark $how" "$how"
  "$prefix/bin/fltsim" list "$aircraft/aircraft.cfg" | grep -q "Skylark $how" ||
    { echo "$how: the added variation is not listed" >&2; exit 1; }
  echo "ok: host built with $how"
}

# 1. find_package(fltsim)
cmake -S "$source_dir/examples/host" -B "$work/host-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$extra_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >/dev/null
cmake --build "$work/host-build" >/dev/null
try_host "$work/host-build/add_livery" cmake

# 2. pkg-config
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion fltsim)" = "$(sed -n 's/^Version: //p' "$prefix/lib/pkgconfig/fltsim.pc")" ]
libdir=$(pkg-config --variable=libdir fltsim)
# shellcheck disable=SC2046,SC2086  # the flags are meant to split
"$cxx" -std=c++20 $extra_flags $(pkg-config --cflags fltsim) \
  -DFLTSIM_LIBRARY_PATH="\"$libdir/libfltsim.so.1\"" \
  "$source_dir/examples/host/add_livery.cpp" -o "$work/add_livery-pc" \
  $(pkg-config --libs fltsim) -Wl,-rpath,"$libdir" -ldl
try_host "$work/add_livery-pc" pkg-config
