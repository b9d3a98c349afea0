#!/usr/bin/env bash
# Drives the bash completion as the shell does: sets COMP_WORDS and
# COMP_CWORD for a command line whose last word is being completed, calls
# _fltsim, and compares COMPREPLY. Titles come from a copy of the example
# aircraft, once in the current folder and once in a folder with a blank in
# its name.
#
# usage: completion_test.sh FLTSIM COMPLETION_FILE EXAMPLE_AIRCRAFT_CFG
set -uo pipefail
fltsim=$1 completion=$2 example=$3

# shellcheck source=/dev/null
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/Skylark Folder"
cp "$example" "$work/aircraft.cfg"
cp "$example" "$work/Skylark Folder/aircraft.cfg"
cd "$work" || exit 1

failures=0
# expect REPLIES WORD...: completing the last WORD (as typed, quotes and
# backslashes included) offers REPLIES, joined by "|".
expect() {
  local expected=$1
  shift
  COMP_WORDS=("$fltsim" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _fltsim
  local got
  got=$(IFS='|'; printf '%s' "${COMPREPLY[*]}")
  if [[ $got != "$expected" ]]; then
    echo "FAIL: fltsim $*<TAB> offered [$got], expected [$expected]" >&2
    failures=$((failures + 1))
  fi
}

sky='Corvid\ Skylark\ 200\ '
factory_and_club="${sky}Factory|${sky}Flying\\ Club"
harbour="${sky}Harbour\\ Air\\ Taxi"

# Commands, also after help.
expect "check" ch
expect "help" he
expect "check" help ch
expect "remove|rename|renumber|replace|replace-all" help re
expect "" help check ""

# The title of every command that takes one, typed with backslashes.
for command in show delete get set rename; do
  expect "$factory_and_club" "$command" aircraft.cfg "${sky}F"
done
expect "$harbour" renumber aircraft.cfg --default "${sky}H"
expect "$harbour" add aircraft.cfg --from "${sky}H"
expect "$harbour" add aircraft.cfg --title "${sky}H"
# Other options before the title, an opened quote, a file in a folder with a
# blank (escaped or quoted). The shell splits --name=VALUE and KEY=VALUE into
# three words, as here.
expect "Corvid Skylark 200 Harbour Air Taxi" \
  add aircraft.cfg --texture polar --dry-run --from '"Corvid Skylark 200 H'
expect "$harbour" show --json aircraft.cfg "${sky}H"
expect "$harbour" set --dry-run --backup aircraft.cfg "${sky}H"
expect "$harbour" add aircraft.cfg --texture = polar --from = "${sky}H"
expect "${sky}Factory|${sky}Flying\\ Club|$harbour" add aircraft.cfg --from =
expect "$harbour" get 'Skylark\ Folder/aircraft.cfg' "${sky}H"
expect "$harbour" delete '"Skylark Folder/aircraft.cfg"' "${sky}H"

# No titles where none goes: a section, a new title, a key after --section,
# another option's value.
expect "" replace aircraft.cfg C
expect "" rename aircraft.cfg "${sky}Factory" C
expect "" get --section fltsim.1 aircraft.cfg C
expect "" get --section = fltsim.1 aircraft.cfg C
expect "" add aircraft.cfg --texture C

# Options from the command's help, and files.
expect "--title" add aircraft.cfg --ti
expect "--json" show aircraft.cfg --j
expect "Skylark Folder" show Sky

if ((failures > 0)); then
  echo "completion_test: $failures failed" >&2
  exit 1
fi
echo "completion_test: ok"
