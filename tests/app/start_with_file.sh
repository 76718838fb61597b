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

source "$(dirname "$0")/../e2e/driver.sh"

# A missing file: the error box, titled as the application, comes up unasked.
"$program" "$work/fehlt.csv" 2> "$work/stderr" &
pid=$!
find_window Form1 > /dev/null
find_window Listtrim > /dev/null
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# Starts the program with the list FILE, which must load without an error
# box, cuts once with "2", saves with "3" as SAVED and compares it with the
# expected list.
start_cut_and_save() {
  "$program" "$1" 2> "$work/stderr" &
  pid=$!
  local form
  form=$(find_window Form1)
  xdotool windowfocus --sync "$form"
  sleep 0.5
  if xdotool search --onlyvisible --name '^Listtrim$' > /dev/null 2>&1; then
    fail "an error box came up for $1, a list that loads"
  fi
  click 386 21 # "2"
  click 416 21 # "3"
  save_as_and_compare "$2" "$data/expected.csv"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

# A list: loaded at start, cut once and saved.
cp "$data/list.csv" "$work/list.csv"
start_cut_and_save "$work/list.csv" "$work/trimmed.csv"

# A name that is no UTF-8 (Latin-1 "\xfc"): the window loads that very file.
latin1="$work/$(printf '\374')ber.csv"
cp "$data/list.csv" "$latin1"
start_cut_and_save "$latin1" "$work/trimmed-latin1.csv"
echo "start with a file: the error box for a missing file, and the list loaded at start,"
echo "also when its name is no UTF-8"
