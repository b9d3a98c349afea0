#!/usr/bin/env bash
# The fltsim program built for 64-bit Windows must say and write what the
# Linux one does: runs both on the example and on corpus files with mixed line
# endings, Latin-1 text, no final line break and a repeated title, and
# compares their stdout, stderr, exit status and written bytes. Needs the
# windows-x64 preset; about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! cmake --list-presets 2>/dev/null | grep -q '"windows-x64"'; then
  echo "test-cli-windows: no windows-x64 preset here; skipped"
  exit 0
fi
scripts/install-deps.sh native windows

export WINEPREFIX="${FLTSIM_WINEPREFIX:-$PWD/build/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -p || true  # already running is fine

echo "== cli: fltsim for Linux and for 64-bit Windows"
cmake --preset release >/dev/null
cmake --build --preset release --target fltsim_cli >/dev/null
cmake -S . -B build/windows-x64-cli --preset windows-x64 -DFLTSIM_BUILD_CLI=ON \
  -DFLTSIM_BUILD_TESTS=OFF >/dev/null
cmake --build build/windows-x64-cli --target fltsim_cli >/dev/null
linux=$PWD/build/release/cli/fltsim
windows=$PWD/build/windows-x64-cli/cli/fltsim.exe

work=$(mktemp -d)
trap 'rm -rf "$work"; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
failures=0

# Runs one command line in fresh copies of the same directory with both
# programs; the file is named aircraft.cfg in the current directory, so both
# print the same name.
compare() {
  # Under a loaded machine Wine now and then loses a console program's last
  # output on exit: a difference is tried once more before it counts.
  compare_once "$@" || compare_once "$@" || {
    echo "DIFFERENT: fltsim ${*:2} (from $1)"
    diff "$work/linux.out" "$work/windows.out" | head -5 || true
    diff "$work/linux.err" "$work/windows.err" | head -5 || true
    failures=$((failures + 1))
  }
}

compare_once() {
  local source=$1
  shift
  for side in linux windows; do
    rm -rf "$work/$side"
    mkdir "$work/$side"
    cp -R "$source/." "$work/$side/"
    local program=("$linux")
    [ $side = windows ] && program=(/usr/lib/wine/wine64 "$windows")
    local status=0
    (cd "$work/$side" && "${program[@]}" "$@" >../$side.out 2>../$side.err) || status=$?
    echo "exit $status" >>"$work/$side.out"
  done
  if cmp -s "$work/linux.out" "$work/windows.out" && cmp -s "$work/linux.err" "$work/windows.err" &&
     diff -r "$work/linux" "$work/windows" >/dev/null; then
    echo "same: fltsim $*"
  else
    return 1
  fi
}

sources=("$PWD/examples/aircraft")
for corpus in 02 08 10; do
  dir=$work/corpus-$corpus
  mkdir "$dir"
  cp tests/corpus/$corpus-*.cfg "$dir/aircraft.cfg"
  sources+=("$dir")
done

# A repaint for import: a readme with a block beyond the 24 fields, and its
# texture folder (the Windows program has no .zip import).
repaint=$work/repaint
mkdir -p "$repaint/texture.zz"
echo texture >"$repaint/texture.zz/zz.dds"
printf 'Paste this:\r\n[fltsim.x]\r\ntitle=Zz repaint\r\ntexture=zz\r\nisUserSelectable=1\r\nThanks!\r\n' \
  >"$repaint/readme.txt"

for source in "${sources[@]}"; do
  # The first title, unless JSON escapes in it would need decoding.
  first_title=$("$linux" list "$source/aircraft.cfg" --json | grep -o '"title":"[^"]*"' | head -1 |
                cut -d'"' -f4)
  [[ $first_title == *\\* ]] && first_title=""
  compare "$source" list aircraft.cfg
  compare "$source" list aircraft.cfg --json
  compare "$source" check aircraft.cfg --json
  [ -n "$first_title" ] && compare "$source" show aircraft.cfg "$first_title" --json
  compare "$source" add aircraft.cfg --title "Zz livery" --texture zz --dry-run
  compare "$source" replace-all aircraft.cfg fltsim title e E --dry-run
  compare "$source" add aircraft.cfg --title "Zz livery" --texture zz --backup
  compare "$source" delete aircraft.cfg "No such livery"
  compare "$source" import aircraft.cfg "$repaint" --json
  compare "$source" import aircraft.cfg "$repaint/readme.txt" --dry-run
  compare "$source" set aircraft.cfg --section fltsim.0 atc_id=N1 zz_key=2
  compare "$source" get aircraft.cfg --section fltsim.0 --json
  compare "$source" rename aircraft.cfg --section fltsim.0 "Zz renamed"
  compare "$source" renumber aircraft.cfg --json
  # A livery whole, its folder deleted (fltsim.exe has no Recycle Bin).
  compare "$source" remove aircraft.cfg --section fltsim.0 --purge --json
done

# fltsim.exe reads its arguments as wide characters: a path or a text that
# the ANSI code page cannot hold is refused with a message, or used exactly,
# and never turned into a look-alike that names another file.
echo "== cli: arguments outside the ANSI code page"
pages=$work/code-page
mkdir -p "$pages/Ωmega" "$pages/Omega"
original=$PWD/examples/aircraft/aircraft.cfg
for arguments in "add|Ωmega/aircraft.cfg|--title|Zz livery" "add|Omega/aircraft.cfg|--title|Ωmega livery"; do
  IFS='|' read -r -a words <<<"$arguments"
  cp "$original" "$pages/Ωmega/aircraft.cfg"
  cp "$original" "$pages/Omega/aircraft.cfg"
  status=0
  (cd "$pages" && /usr/lib/wine/wine64 "$windows" "${words[@]}" >out 2>err) || status=$?
  edited=${words[1]%%/*}
  other=Omega
  [ "$edited" = Omega ] && other=Ωmega
  title=${words[3]}
  if ! cmp -s "$pages/$other/aircraft.cfg" "$original"; then
    echo "WRONG FILE: fltsim ${words[*]} changed $other/aircraft.cfg"
    failures=$((failures + 1))
  elif [ $status -eq 0 ] && grep -qF "title=$title" "$pages/$edited/aircraft.cfg"; then
    echo "exact: fltsim ${words[*]}"
  elif [ $status -eq 2 ] && cmp -s "$pages/$edited/aircraft.cfg" "$original" &&
       grep -q "code page" "$pages/err"; then
    echo "refused: fltsim ${words[*]}: $(cat "$pages/err")"
  else
    echo "NEITHER EXACT NOR REFUSED: fltsim ${words[*]} (exit $status)"
    cat "$pages/err"
    failures=$((failures + 1))
  fi
done

[ $failures -eq 0 ] || { echo "test-cli-windows: $failures differences" >&2; exit 1; }
echo "test-cli-windows: ok"
