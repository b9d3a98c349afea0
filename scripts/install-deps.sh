#!/usr/bin/env bash
# Installs the Debian packages that fltsim's build and tests need, when they
# are missing. As root it runs apt-get; otherwise it prints the command.
#
# usage: scripts/install-deps.sh [native] [windows] [fuzz] [bench] [cli]
set -euo pipefail

declare -A PACKAGES=(
  [native]="cmake g++ make ninja-build libgtest-dev pkg-config libzip-dev nlohmann-json3-dev help2man python3-pytest"
  [cli]="patch diffutils pkg-config nlohmann-json3-dev bash-completion"
  [bench]="libbenchmark-dev"
  [fuzz]="clang libclang-rt-14-dev"
  [windows]="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 wine64 wine32:i386 nsis"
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

[ ${#wanted[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "fltsim needs these packages: ${wanted[*]}" >&2
  [ $needs_i386 -eq 1 ] && echo "  first: sudo dpkg --add-architecture i386" >&2
  echo "  then:  sudo apt-get update && sudo apt-get install --no-install-recommends ${wanted[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ $needs_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -q i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
