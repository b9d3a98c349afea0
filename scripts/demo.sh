#!/usr/bin/env bash
# The fltsim command line on the example aircraft, from a fresh clone: builds
# the release program (with the library and the man page, so that
# `cmake --install build/release` may follow), lists the example's
# variations, shows as a diff what adding a livery would change (changing
# nothing), and checks the file.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
echo "building build/release/cli/fltsim ..."
cmake --preset release >/dev/null
cmake --build --preset release --target fltsim_installable >/dev/null

fltsim=build/release/cli/fltsim
example=examples/aircraft/aircraft.cfg
run() {
  printf '\n$ fltsim'
  printf ' %q' "$@"
  printf '\n'
  "$fltsim" "$@"
}

run list "$example"
run add "$example" --title "Corvid Skylark 200 Polar Expedition" \
  --from "Corvid Skylark 200 Factory" --texture polar --ui_variation "Polar Expedition" --dry-run
run check "$example"
