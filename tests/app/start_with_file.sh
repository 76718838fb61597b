#!/usr/bin/env bash
# Starts the real program with a file on its command line, in a virtual X
# server: a missing file brings up the error box by itself; a list is loaded
# without a click on "1", so "2" and "3" alone save the expected list.
# Usage: start_with_file.sh PROGRAM   (run it inside xvfb-run)
set -euo pipefail

program=$1
data=$(cd "$(dirname "$0")/../e2e/data" && pwd)
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "the program said:" >&2
  cat "$work/stderr" >&2
  exit 1
}

# Finds a window by its exact title, waiting up to thirty seconds: the
# machine may be busy.
find_window() {
  local id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  fail "no window '$1'"
}

click() {
  xdotool mousemove --window "$form" "$1" "$2" click 1
  sleep 0.3
}

# A missing file: the error box, titled as the application, comes up unasked.
"$program" "$work/fehlt.csv" 2> "$work/stderr" &
pid=$!
find_window Form1 > /dev/null
find_window Listtrim > /dev/null
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# A list: loaded at start, cut once and saved.
cp "$data/list.csv" "$work/list.csv"
"$program" "$work/list.csv" 2> "$work/stderr" &
pid=$!
form=$(find_window Form1)
xdotool windowfocus --sync "$form"
sleep 0.5
if xdotool search --onlyvisible --name '^Listtrim$' > /dev/null 2>&1; then
  fail "an error box came up for a list that loads"
fi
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
echo "start with a file: the error box for a missing file, and the list loaded at start"
