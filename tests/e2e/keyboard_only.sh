#!/usr/bin/env bash
# The typical use without the mouse: types the path of a list into the path
# field, which has the focus at start, goes into the grid with Tab and back,
# loads with Enter (only in the path field), cuts with Ctrl+2, saves with
# Ctrl+3 and names the file in the save dialog. Compares the written file
# byte for byte.
# Usage: keyboard_only.sh PROGRAM   (run it inside xvfb-run)
set -euo pipefail

program=$1
data=$(cd "$(dirname "$0")/data" && pwd)
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "$0")/driver.sh"

"$program" 2> "$work/stderr" &
pid=$!
form=$(find_window Form1)
xdotool windowfocus --sync "$form"
sleep 0.3

cp "$data/list.csv" "$work/list.csv"
key ctrl+a                                # in the path field: its whole text
xdotool type --delay 5 "$work/list.csv"
key Tab                                   # into the grid
key Down
key Tab                                   # and back into the path field,
key Return                                # where Enter is "1"
key ctrl+2                                # "2", from anywhere
key ctrl+3                                # "3"

save_as_and_compare "$work/trimmed.csv" "$data/expected.csv"
kill -0 "$pid" 2>/dev/null || fail "the program is gone"
echo "keyboard only: the saved list is as expected"
