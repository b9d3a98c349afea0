#!/usr/bin/env bash
# Mounts the small file systems that the last-error tests need to provoke
# what a normal folder cannot, and unmounts them:
#   DIR/full      a full disk: aircraft.cfg, then a filler that takes the
#                 rest, and huge.cfg, a sparse file of 1 PiB, larger than
#                 any process can hold in memory
#   DIR/readonly  a read-only volume holding aircraft.cfg
# Mounting needs root (CI runs as root). Where it cannot mount, it says so and
# succeeds: the tests that need the volumes then skip with that reason.
#
# usage: scratch_volumes.sh mount DIR CFG | scratch_volumes.sh unmount DIR
set -uo pipefail
action=$1 dir=$2

unmount() {
  for volume in "$dir/full" "$dir/readonly"; do
    if mountpoint -q "$volume" 2>/dev/null; then umount "$volume" || umount -l "$volume"; fi
  done
  rm -rf "$dir"
}

case $action in
  unmount) unmount ;;
  mount)
    cfg=$3
    unmount  # what a run that stopped half-way left
    mkdir -p "$dir/full" "$dir/readonly"
    if ! mount -t tmpfs -o size=256k,mode=0755 fltsim-full "$dir/full" 2>/dev/null ||
       ! mount -t tmpfs -o size=256k,mode=0755 fltsim-readonly "$dir/readonly" 2>/dev/null; then
      echo "scratch volumes: cannot mount file systems here (not root?); their tests skip"
      unmount
      mkdir -p "$dir"
      exit 0
    fi
    cp "$cfg" "$dir/full/aircraft.cfg"
    truncate -s 1P "$dir/full/huge.cfg"
    dd if=/dev/zero of="$dir/full/filler" bs=4k 2>/dev/null  # ends at the full disk
    cp "$cfg" "$dir/readonly/aircraft.cfg"
    mount -o remount,ro "$dir/readonly"
    echo "scratch volumes: $dir/full is full, $dir/readonly is read-only"
    ;;
  *) echo "usage: $0 mount DIR CFG | unmount DIR" >&2; exit 2 ;;
esac
