#!/bin/sh
# small_disk.sh mount|unmount FOLDER
# A disk of 64 KiB for the Windows tests' full disk: a tmpfs mounted at
# FOLDER (wine shows it under Z:), marked by the file .mounted. Mounting needs
# root; without it nothing is mounted and the test that needs the disk says
# it was skipped. Either way this succeeds, so that no other test waits on it.
set -u
folder=$2
case $1 in
  mount)
    mkdir -p "$folder"
    if ! mountpoint -q "$folder"; then
      mount -t tmpfs -o size=65536 listtrim-small-disk "$folder" 2>/dev/null || exit 0
    fi
    # What an earlier run left on it.
    rm -rf "${folder:?}"/* "${folder:?}"/.[!.]* 2>/dev/null
    touch "$folder/.mounted"
    ;;
  unmount)
    if mountpoint -q "$folder"; then umount "$folder"; fi
    ;;
esac
exit 0
