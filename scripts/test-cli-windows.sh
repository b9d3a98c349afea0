#!/usr/bin/env bash
# The fltsim program built for 64-bit Windows must say and write what the
# Linux one does: runs both on the example and on corpus files with mixed line
# endings, Latin-1 text, no final line break and a repeated title, and
# compares their stdout, stderr, exit status and written bytes. Then both
# Windows programs (32- and 64-bit) on what Windows users have: folders and
# downloads with accented names, .zip repaints, arguments outside the ANSI
# code page, and a console. Needs the windows-x86 and windows-x64 presets;
# about two minutes.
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
scripts/build-mingw-libzip.sh  # .zip import; kept in build/ after the first run
for preset in windows-x86 windows-x64; do
  cmake --preset $preset >/dev/null
  cmake --build --preset $preset --target fltsim_cli >/dev/null
done
linux=$PWD/build/release/cli/fltsim
windows=$PWD/build/windows-x64/cli/fltsim.exe
windows32=$PWD/build/windows-x86/cli/fltsim.exe

work=$(mktemp -d)
trap 'rm -rf "$work"; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
failures=0
# The trash of both programs (Wine's Recycle Bin is the Linux user's
# trash): one of the test's own, never the user's. Wine makes Trash/ in it,
# but not the folder itself.
export XDG_DATA_HOME=$work/xdg-data
mkdir -p "$XDG_DATA_HOME"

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
# texture folder.
repaint=$work/repaint
mkdir -p "$repaint/texture.zz"
echo texture >"$repaint/texture.zz/zz.dds"
printf 'Paste this:\r\n[fltsim.x]\r\ntitle=Zz repaint\r\ntexture=zz\r\nisUserSelectable=1\r\nThanks!\r\n' \
  >"$repaint/readme.txt"
(cd "$repaint" && python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name in sys.argv[2:]: z.write(name)' "$work/repaint.zip" readme.txt texture.zz/zz.dds)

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
  compare "$source" import aircraft.cfg "$work/repaint.zip" --json
  compare "$source" set aircraft.cfg --section fltsim.0 atc_id=N1 zz_key=2
  compare "$source" get aircraft.cfg --section fltsim.0 --json
  compare "$source" rename aircraft.cfg --section fltsim.0 "Zz renamed"
  compare "$source" renumber aircraft.cfg --json
  # A livery whole, its folder deleted, or moved to the trash.
  compare "$source" remove aircraft.cfg --section fltsim.0 --purge --json
  compare "$source" remove aircraft.cfg --section fltsim.0 --json
done

# remove puts the folder in the Recycle Bin as taken from beside the file,
# where it is restored to; when the bin cannot take it, the variation is
# gone but the folder is kept, and the next command moves it once the bin
# can.
echo "== cli: remove to the Recycle Bin, 32- and 64-bit"
for program in "$windows32" "$windows"; do
  wine=/usr/lib/wine/wine64
  [ "$program" = "$windows32" ] && wine=/usr/lib/wine/wine
  name=$(basename "$(dirname "$(dirname "$program")")")
  bin=$work/bin-$name
  rm -rf "$bin" && mkdir -p "$bin/data" "$bin/aircraft"
  cp -R examples/aircraft/. "$bin/aircraft/"
  status=0
  (cd "$bin/aircraft" && XDG_DATA_HOME=$bin/data "$wine" "$program" remove aircraft.cfg \
     --section fltsim.0 >../out 2>&1) || status=$?
  trashed=$bin/data/Trash/files/texture.factory
  if [ $status -eq 0 ] && ! grep -q '^texture=factory' "$bin/aircraft/aircraft.cfg" &&
     [ ! -e "$bin/aircraft/texture.factory" ] && [ -f "$trashed/texture.cfg" ] &&
     grep -q "^Path=$bin/aircraft/texture.factory\$" "$bin/data/Trash/info/texture.factory.trashinfo" &&
     [ -z "$(ls -A "$bin/aircraft" | grep fltsim)" ]; then
    echo "ok: $name: remove moves texture.factory to the Recycle Bin"
  else
    echo "WRONG: $name: remove without --purge (exit $status)"
    cat "$bin/out"
    failures=$((failures + 1))
  fi

  # A bin that cannot take the folder: Wine's needs the data folder there.
  rm -rf "$bin" && mkdir -p "$bin/aircraft"
  cp -R examples/aircraft/. "$bin/aircraft/"
  status=0
  (cd "$bin/aircraft" && XDG_DATA_HOME=$bin/data "$wine" "$program" remove aircraft.cfg \
     --section fltsim.0 >../out 2>&1) || status=$?
  kept=$bin/aircraft/.aircraft.cfg.fltsim-staging/old/texture.factory
  if [ $status -ne 0 ] && grep -q "Recycle Bin cannot take it" "$bin/out" &&
     grep -q "it waits in ./.aircraft.cfg.fltsim-staging/old/" "$bin/out" &&
     ! grep -q '^texture=factory' "$bin/aircraft/aircraft.cfg" && [ -f "$kept/texture.cfg" ]; then
    mkdir -p "$bin/data"
    (cd "$bin/aircraft" && XDG_DATA_HOME=$bin/data "$wine" "$program" list aircraft.cfg \
       >../out 2>&1) || true
    if [ -f "$bin/data/Trash/files/texture.factory/texture.cfg" ] &&
       [ ! -e "$bin/aircraft/.aircraft.cfg.fltsim-staging" ] &&
       [ ! -e "$bin/aircraft/.aircraft.cfg.fltsim-import" ]; then
      echo "ok: $name: a bin that cannot take it keeps the folder until it can"
    else
      echo "WRONG: $name: the next command did not move the kept folder to the bin"
      cat "$bin/out"
      failures=$((failures + 1))
    fi
  else
    echo "WRONG: $name: remove with no bin to take the folder (exit $status)"
    cat "$bin/out"
    find "$bin/aircraft" | head -20
    failures=$((failures + 1))
  fi
done

# A network drive keeps no Recycle Bin: refused before anything changes,
# pointing at --purge. Wine takes a drive's type from its registry, read
# when its server starts.
rm -rf "$bin" && mkdir -p "$bin/data" "$bin/aircraft"
cp -R examples/aircraft/. "$bin/aircraft/"
ln -sfn "$bin" "$WINEPREFIX/dosdevices/r:"
/usr/lib/wine/wine64 reg add 'HKLM\Software\Wine\Drives' /v r: /d network /f >/dev/null
/usr/lib/wine/wineserver -k || true
status=0
XDG_DATA_HOME=$bin/data /usr/lib/wine/wine64 "$windows" remove 'R:\aircraft\aircraft.cfg' \
  --section fltsim.0 >"$bin/out" 2>&1 || status=$?
/usr/lib/wine/wine64 reg delete 'HKLM\Software\Wine\Drives' /v r: /f >/dev/null
rm -f "$WINEPREFIX/dosdevices/r:"
/usr/lib/wine/wineserver -k || true
if [ $status -eq 1 ] && grep -q "R:.* is a removable or network drive, which has no Recycle Bin; --purge" \
     "$bin/out" && grep -q "nothing was changed" "$bin/out" &&
   cmp -s "$bin/aircraft/aircraft.cfg" examples/aircraft/aircraft.cfg &&
   [ -f "$bin/aircraft/texture.factory/texture.cfg" ] && [ ! -e "$bin/data/Trash" ]; then
  echo "ok: windows-x64: remove on a network drive is refused, nothing changed"
else
  echo "WRONG: windows-x64: remove on a network drive (exit $status)"
  cat "$bin/out"
  failures=$((failures + 1))
fi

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

# What simmers have: aircraft and repaints in folders with accented names,
# and the .zip a repaint comes as, whose texture folder is accented too
# (texture=Gété in the readme, in the file's CP1252 like the rest). The en
# dash of some names is where CP1252 and Latin-1 differ: a path made from
# the program's text byte by byte would miss it.
# Names the code page cannot hold are fine where fltsim only copies (a
# texture file), and refused by name where the core would have to open a
# file by it (a folder that may hold an aircraft.cfg). The programs write CP1252; the checks read UTF-8.
echo "== cli: accented folders and downloads, 32- and 64-bit"
accents=$work/accents
aircraft="SimObjects/Airplanes/Tavel DR1050 Réseau"
club="SimObjects/Airplanes/Robin DR400 – Aéroclub"
mkdir -p "$accents/$aircraft" "$accents/$club" "$accents/Downloads/Répar F-GÉTÉ/texture.gete" \
  "$accents/gété/texture.Gété"
cp -R examples/aircraft/. "$accents/$aircraft/"
cp -R examples/aircraft/. "$accents/$club/"
printf 'Répar F-GÉTÉ\r\n[fltsim.x]\r\ntitle=Tavel DR1050 F-G\xc9T\xc9\r\ntexture=gete\r\n' \
  >"$accents/Downloads/Répar F-GÉTÉ/readme.txt"
echo dds >"$accents/Downloads/Répar F-GÉTÉ/texture.gete/Ωmega.dds"
printf '[fltsim.x]\r\ntitle=Tavel DR1050 G\xe9t\xe9\r\ntexture=G\xe9t\xe9\r\n' >"$accents/gété/readme.txt"
echo dds >"$accents/gété/texture.Gété/Ωmega.dds"
(cd "$accents/gété" && python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name in sys.argv[2:]: z.write(name)' "../Downloads/Gété – F-GÉTÉ.zip" readme.txt texture.Gété/Ωmega.dds)
rm -rf "$accents/gété"
mkdir "$accents/Ωmega"
cp examples/aircraft/aircraft.cfg "$accents/Ωmega/aircraft.cfg"

cfg="$aircraft/aircraft.cfg"
# exit status | text the output holds | what must hold afterwards | arguments
accent_cases=(
  "0|checked 2 files: no problems found|true|check|SimObjects"
  "0|Corvid Skylark 200 Factory|true|list|$cfg"
  "0|imported 1 variation and 1 texture folder|LC_ALL=C grep -q 'title=Tavel DR1050 F-G.T.' '$cfg' && [ -f '$aircraft/texture.gete/Ωmega.dds' ]|import|$cfg|Downloads/Répar F-GÉTÉ"
  "0|imported 1 variation and 1 texture folder|[ -f '$club/texture.Gété/Ωmega.dds' ]|import|$club/aircraft.cfg|Downloads/Gété – F-GÉTÉ.zip"
  "0|would copy Downloads/Gété – F-GÉTÉ.zip:texture.Gété to $club/texture.Gété|[ ! -e '$club/texture.Gété' ]|import|$club/aircraft.cfg|Downloads/Gété – F-GÉTÉ.zip|--dry-run"
  "0|would copy Downloads/Répar F-GÉTÉ/texture.gete to $aircraft/texture.gete|[ ! -e '$aircraft/texture.gete' ]|import|$cfg|Downloads/Répar F-GÉTÉ|--dry-run"
  "1|Downloads/Répar F-GÉTÉ/readme.txt:2: the title|[ ! -e '$aircraft/texture.gete' ]|import|$cfg|Downloads/Répar F-GÉTÉ|Downloads/Répar F-GÉTÉ/readme.txt"
  "3|?mega: cannot be searched|true|check|."
)
accent_failures=0
for program in "$windows32" "$windows"; do
  wine=/usr/lib/wine/wine64
  [ "$program" = "$windows32" ] && wine=/usr/lib/wine/wine
  for case in "${accent_cases[@]}"; do
    IFS='|' read -r -a fields <<<"$case"
    expected_status=${fields[0]} text=${fields[1]} after=${fields[2]}
    words=("${fields[@]:3}")
    rm -rf "$work/scratch" && cp -R "$accents" "$work/scratch"
    status=0
    (cd "$work/scratch" && LC_ALL=C.UTF-8 "$wine" "$program" "${words[@]}" >out 2>&1) || status=$?
    iconv -f CP1252 -t UTF-8 "$work/scratch/out" >"$work/scratch/out.utf8"
    if [ $status -eq "$expected_status" ] && grep -qF -- "$text" "$work/scratch/out.utf8" &&
       (cd "$work/scratch" && eval "$after"); then
      echo "ok: $(basename "$(dirname "$(dirname "$program")")"): fltsim ${words[*]}"
    else
      echo "WRONG: $program ${words[*]} (exit $status, expected $expected_status and: $text)"
      cat "$work/scratch/out.utf8"
      accent_failures=$((accent_failures + 1))
    fi
  done
done
failures=$((failures + accent_failures))

# On a console, whose own code page (437 under Wine) is not the program's
# 1252, a message still shows the é of the folder it names. tmux gives the
# program a terminal, and so Wine a console.
echo "== cli: a message on the console"
rm -rf "$work/scratch" && cp -R "$accents" "$work/scratch"
# A server of its own, started here, so that the program gets this
# script's environment (the Wine prefix), whatever other tmux runs.
session=fltsim-console-$$
LC_ALL=C.UTF-8 tmux -L "$session" new-session -d -s "$session" -x 200 -y 20 -c "$work/scratch" \
  "/usr/lib/wine/wine64 '$windows' delete '$cfg' 'Livery é'; echo \"exit \$?\"; sleep 60"
shown=""
for _ in $(seq 60); do
  shown=$(tmux -L "$session" capture-pane -p -t "$session")
  grep -q '^exit ' <<<"$shown" && break
  sleep 1
done
tmux -L "$session" kill-server 2>/dev/null || true
if grep -qF "$cfg: no variation titled \"Livery é\"" <<<"$shown"; then
  echo "ok: the console shows the message as written"
else
  echo "WRONG ON THE CONSOLE:"
  grep -v '^$' <<<"$shown" || true
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] || { echo "test-cli-windows: $failures differences" >&2; exit 1; }
echo "test-cli-windows: ok"
