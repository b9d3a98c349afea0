#!/usr/bin/env bash
# Installs the Debian packages that fltsim's build and tests need, when they
# are missing. As root it runs apt-get; otherwise it prints the command.
# The windows group also makes apt-get source work (scripts/build-mingw-libzip.sh
# builds libzip from Debian's source package): Debian's own entries are
# repeated as deb-src entries when there are none.
#
# usage: scripts/install-deps.sh [native] [windows] [fuzz] [bench] [cli]
set -euo pipefail

declare -A PACKAGES=(
  [native]="cmake g++ make ninja-build libgtest-dev pkg-config libzip-dev nlohmann-json3-dev help2man python3-pytest"
  [cli]="patch diffutils pkg-config nlohmann-json3-dev bash-completion"
  [bench]="libbenchmark-dev"
  [fuzz]="clang libclang-rt-14-dev"
  [windows]="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 wine64 wine32:i386 nsis libz-mingw-w64-dev dpkg-dev xz-utils tmux"
)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(native)

wanted=()
needs_i386=0
for group in "${groups[@]}"; do
  for package in ${PACKAGES[$group]:?unknown group $group}; do
    # dpkg-query knows a package only when it is installed.
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      wanted+=("$package")
      [[ $package == *:i386 ]] && needs_i386=1
    fi
  done
done

# Source entries exist once apt knows of a Sources index.
needs_sources=0
if [[ " ${groups[*]} " == *" windows "* ]] &&
   ! apt-get indextargets --format '$(IDENTIFIER)' 'Identifier: Sources' 2>/dev/null | grep -q .; then
  needs_sources=1
fi

[ ${#wanted[@]} -eq 0 ] && [ $needs_sources -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if [ ${#wanted[@]} -gt 0 ]; then
    echo "fltsim needs these packages: ${wanted[*]}" >&2
    [ $needs_i386 -eq 1 ] && echo "  first: sudo dpkg --add-architecture i386" >&2
    echo "  then:  sudo apt-get update && sudo apt-get install --no-install-recommends ${wanted[*]}" >&2
  fi
  [ $needs_sources -eq 1 ] &&
    echo "fltsim needs deb-src entries for apt-get source (a deb-src line beside each deb line of Debian's)" >&2
  exit 1
fi

# The files that hold Debian's binary entries, copied with deb-src in their
# place (same options and keys, so apt sees no conflict).
add_source_entries() {
  local files file deb822="" one_line=""
  files=$(apt-get indextargets --format '$(SOURCESENTRY)' 'Identifier: Packages' 'Origin: Debian' |
          cut -d: -f1 | sort -u)
  for file in $files; do
    case $file in
      *.sources) deb822+=$(sed 's/^Types:.*/Types: deb-src/' "$file")$'\n\n' ;;
      *) one_line+=$(sed -n 's/^\([[:space:]]*\)deb\([[:space:]]\)/\1deb-src\2/p' "$file")$'\n' ;;
    esac
  done
  [ -n "$deb822" ] && printf '%s' "$deb822" >/etc/apt/sources.list.d/fltsim-deb-src.sources
  [ -n "$one_line" ] && printf '%s' "$one_line" >/etc/apt/sources.list.d/fltsim-deb-src.list
  return 0
}

[ $needs_sources -eq 1 ] && add_source_entries
apt-get update -qq
[ ${#wanted[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
