#!/usr/bin/env bash
# The README's first command, as a newcomer runs it: scripts/demo.sh must
# build the release program and show the example's variations, a diff and a
# clean check, and leave the example as it was. (The command line's own tests
# run in the native ctest suite.) Then the Windows program against the Linux
# one under Wine. A few minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native cli
example=examples/aircraft/aircraft.cfg
before=$(sha256sum "$example")
output=$(scripts/demo.sh)
echo "$output"

expect() {
  grep -qF -- "$1" <<<"$output" || { echo "test-cli: the demo did not show: $1" >&2; exit 1; }
}
expect "Corvid Skylark 200 Harbour Air Taxi"
expect "+++ $example"
expect "+title=Corvid Skylark 200 Polar Expedition"
expect "$example: no problems found"
[ "$(sha256sum "$example")" = "$before" ] || { echo "test-cli: the demo changed $example" >&2; exit 1; }
echo "test-cli: the demo is ok"

scripts/test-cli-windows.sh
