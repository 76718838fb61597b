#!/usr/bin/env bash
# Drives the real program in a virtual X server as a person would: types the
# path of a list, clicks "1", "2" and "3", names the file in the save dialog,
# and compares the written file byte for byte with the expected one.
# Usage: typical_use.sh PROGRAM   (run it inside xvfb-run)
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

cp "$data/list.csv" "$work/list.csv"
click 40 20                               # the path field
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$work/list.csv"
click 361 21                              # "1"
click 386 21                              # "2"
click 416 21                              # "3"

save_as_and_compare "$work/trimmed.csv" "$data/expected.csv"
kill -0 "$pid" 2>/dev/null || fail "the program is gone"
echo "typical use: the saved list is as expected"
