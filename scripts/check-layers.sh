#!/usr/bin/env bash
# Fails when a file of src/ includes a header from a folder that is not
# below its own: each folder uses only those under it (src/README.md); and
# when a file of the command line (cli/) includes a header of src/ from
# any folder but core_api/, its interface to the core.
#
# usage: scripts/check-layers.sh [SRC_DIR [CLI_DIR]]
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
cli=${2:-"$src/../cli"}

# The layers from the bottom up; folders on one line are one layer and do
# not use each other.
layers=(
  "base"
  "ini platform"
  "package"
  "profile"
  "entries substitution"
  "frame core_api"
)
# The one folder of src/ that cli/ includes.
cli_interface="core_api"

declare -A level
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do level[$folder]=$i; done
done

# The includes of `file` that name a folder: "folder/header.h".
folder_includes() {
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$1"
}

status=0
while IFS= read -r file; do
  folder=${file#"$src"/}
  folder=${folder%%/*}
  if [ -z "${level[$folder]+set}" ]; then
    echo "check-layers: $file: folder $folder has no layer (add it to scripts/check-layers.sh)" >&2
    status=1
    continue
  fi
  while IFS= read -r included; do
    target=${included%%/*}
    [ "$target" = "$folder" ] && continue
    [ -z "${level[$target]+set}" ] && continue  # not a folder of src/
    if [ "${level[$target]}" -ge "${level[$folder]}" ]; then
      echo "check-layers: $file includes $included: $target is not below $folder" >&2
      status=1
    fi
  done < <(folder_includes "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)

if [ -d "$cli" ]; then
  while IFS= read -r file; do
    while IFS= read -r included; do
      target=${included%%/*}
      if [[ "/$included/" == */../* ]]; then
        echo "check-layers: $file includes $included: no path out of a folder" >&2
        status=1
        continue
      fi
      [ -z "${level[$target]+set}" ] && continue  # not a folder of src/
      if [ "$target" != "$cli_interface" ]; then
        echo "check-layers: $file includes $included: the command line uses only $cli_interface/" >&2
        status=1
      fi
    done < <(folder_includes "$file")
  done < <(find "$cli" -name '*.h' -o -name '*.cpp' | sort)
else
  echo "check-layers: no command line at $cli" >&2
  status=1
fi

[ $status -eq 0 ] && echo "check-layers: every include points to the same or a lower layer," \
  "and cli/ includes only $cli_interface/ of src/"
exit $status
