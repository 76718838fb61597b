#!/usr/bin/env bash
# Drives the real program in a virtual X server as a person would: types the
# path of a list, clicks "1", "2" and "3", names the file in the save dialog,
# and compares the written file byte for byte with the expected one.
# Usage: typical_use.sh PROGRAM   (run it inside xvfb-run)
set -euo pipefail

program=$1
data=$(cd "$(dirname "$0")/data" && pwd)
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Finds a window by its exact title, waiting up to ten seconds.
find_window() {
  local id
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  fail "no window '$1'"
}

# Clicks at a point of the main window's client area.
click() {
  xdotool mousemove --window "$form" "$1" "$2" click 1
  sleep 0.3
}

"$program" &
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

dialog=$(find_window "Speichern unter")
xdotool windowfocus --sync "$dialog"
xdotool type --delay 5 "$work/trimmed.csv"
xdotool key Return

for _ in $(seq 50); do
  [ -s "$work/trimmed.csv" ] && break
  sleep 0.2
done
[ -f "$work/trimmed.csv" ] || fail "nothing was saved"
cmp "$work/trimmed.csv" "$data/expected.csv" || fail "the saved list differs from the expected one"
kill -0 "$pid" 2>/dev/null || fail "the program is gone"
echo "typical use: the saved list is as expected"
