#!/usr/bin/env bash
# A long load started with the program, with both cores busy and, where one
# is installed, a window manager: the progress dialog is drawn within a
# moment of coming up and while its bar moves, and the window behind it shows
# its grid as before the load, not black. "Drawn" is told from a screenshot:
# an unpainted area has one colour, a drawn one many.
# Usage: progress_painted.sh PROGRAM   (run it inside xvfb-run)
set -euo pipefail

program=$1
work=$(mktemp -d)
pid=""
others=()
cleanup() {
  for p in "${others[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/driver.sh"

# The colours in a screenshot of window $1, or of the part $2 (WxH+X+Y) of it.
colours() {
  local shot="$work/shot.png"
  import -silent -window "$1" ${2:+-crop "$2"} "$shot"
  identify -format '%k' "$shot"
}

if command -v openbox > /dev/null; then
  openbox > /dev/null 2>&1 &
  others+=($!)
  sleep 1
fi

# Six million lines: seconds of loading, even on a quick machine.
awk 'BEGIN {
  print "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad"
  for (i = 1; i <= 6000000; i++)
    printf "n%d;v%d;Ort;PLZ;Str. %d;Tel;%d;/daten/%d/liste.csv\n", i, i, i, i, i
}' > "$work/lang.csv"

# Two cores, both busy, however many the machine has: the load then takes
# seconds there as on the smallest machine.
cores=(taskset -c 0-1)
command -v taskset > /dev/null || cores=()
for _ in 1 2; do
  "${cores[@]}" bash -c 'while :; do :; done' &
  others+=($!)
done

"${cores[@]}" "$program" "$work/lang.csv" 2> "$work/stderr" &
pid=$!
form=$(find_window Form1)
dialog=$(find_window Listtrim)
sleep 0.2
first=$(colours "$dialog")
sleep 0.3
later=$(colours "$dialog")
# The grid's area, under the panel of 41 pixels.
grid=$(colours "$form" 600x200+0+60)
echo "colours: dialog $first, then $later; grid $grid"
xdotool search --onlyvisible --name '^Listtrim$' > /dev/null 2>&1 ||
  fail "the load ended before the screenshots were taken; the list is too short"
[ "$first" -gt 8 ] || fail "the progress dialog was not drawn 0.2 s after it came up ($first colours)"
[ "$later" -gt 8 ] || fail "the progress dialog was not drawn while its bar moved ($later colours)"
[ "$grid" -gt 2 ] || fail "the grid was not drawn during the load ($grid colours)"
echo "progress painted: the dialog and the grid are drawn during a long load"
