#!/usr/bin/env bash
# The README's first command, as a newcomer runs it: scripts/demo.sh must
# build the release program and show the example's variations, a diff and a
# clean check, and leave the example as it was. (The command line's own tests
# run in the native ctest suite.) The demo and the README's install steps, in
# either order, must install the files the README lists. Then the Windows
# program against the Linux one under Wine. A few minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native cli
example=examples/aircraft/aircraft.cfg
prefixes=$(mktemp -d)
trap 'rm -rf "$prefixes"' EXIT

run_demo() {
  local before output
  before=$(sha256sum "$example")
  output=$(scripts/demo.sh)
  echo "$output"
  for shown in "Corvid Skylark 200 Harbour Air Taxi" "+++ $example" \
               "+title=Corvid Skylark 200 Polar Expedition" "$example: no problems found"; do
    grep -qF -- "$shown" <<<"$output" ||
      { echo "test-cli: the demo did not show: $shown" >&2; exit 1; }
  done
  [ "$(sha256sum "$example")" = "$before" ] ||
    { echo "test-cli: the demo changed $example" >&2; exit 1; }
  echo "test-cli: the demo is ok"
}

# cmake --install build/release into a new PREFIX: every file the README
# lists is there, and the installed command runs.
install_and_check() {
  local prefix=$prefixes/$1 file
  cmake --install build/release --prefix "$prefix" >/dev/null
  for file in include/fltsim.h lib/libfltsim.so lib/libfltsim.so.1 lib/libfltsim.so.1.0.0 \
              bin/fltsim lib/cmake/fltsim/fltsimConfig.cmake lib/pkgconfig/fltsim.pc \
              share/man/man1/fltsim.1 share/bash-completion/completions/fltsim; do
    [ -e "$prefix/$file" ] || { echo "test-cli: $1: not installed: $file" >&2; exit 1; }
  done
  "$prefix/bin/fltsim" list "$example" >/dev/null
  echo "test-cli: $1: installed"
}

run_demo
install_and_check after-the-demo
# The README's order: build without the tests, install, then the demo.
cmake --preset release -DFLTSIM_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release >/dev/null
install_and_check readme-steps
run_demo

scripts/test-cli-windows.sh
