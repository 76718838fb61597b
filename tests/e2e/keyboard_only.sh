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

key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}

"$program" &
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
echo "keyboard only: the saved list is as expected"
