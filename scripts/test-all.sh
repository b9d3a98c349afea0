#!/usr/bin/env bash
# Runs every test of fltsim from a fresh clone: installs what is missing, then
# builds and tests each configuration in turn. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native cli

echo "== native: library, command line and tests under ASan + UBSan"
cmake --workflow --preset native

echo "== cli: the README's demo from a fresh build, and the Windows program under Wine"
scripts/test-cli.sh

scripts/test-reliability.sh
scripts/test-windows.sh
scripts/test-perf.sh
