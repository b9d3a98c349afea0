#!/usr/bin/env bash
# Fails when a file of src/ includes a header from a folder that is not
# below its own: each folder uses only those under it (src/README.md).
#
# usage: scripts/check-layers.sh [SRC_DIR]
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

# The layers from the bottom up; folders on one line are one layer and do
# not use each other.
layers=(
  "base"
  "ini platform"
  "package"
  "profile"
  "entries substitution"
  "frame"
)

declare -A level
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do level[$folder]=$i; done
done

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
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)

[ $status -eq 0 ] && echo "check-layers: every include points to the same or a lower layer"
exit $status
