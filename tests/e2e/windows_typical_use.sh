#!/usr/bin/env bash
# The Windows build's window under wine, started as `listtrim` typed in a
# console starts it (listtrim.com hands the call to listtrim.exe) and driven as
# a person would: types the path of the list into the path field, clicks "1",
# "2" and "3", names the file in the save dialog, and compares the saved file
# byte for byte with what the Linux program's batch mode makes of the same
# list. Checks that the window carries its icon, that the dialog speaks
# German, and that listtrim.com ends with the window, with its status.
# Usage: windows_typical_use.sh LISTTRIM_COM LINUX_LISTTRIM LIST
#   (run it inside xvfb-run; WINE names the command that runs a Windows
#   program, by default wine, and WINEPREFIX its prefix; with SCREENSHOTS
#   naming a folder, the window and the dialog are photographed into it)
set -euo pipefail
export LC_ALL=C.UTF-8
wine=${WINE:-wine}
program=$1
linux=$2
list=$3
work=$(mktemp -d)
pid=""
manager=""
# Wine's desktop takes its screen from the display it starts on: started by
# a test without one, it would give the window a screen of 1024 × 768. With
# WINEPREFIX set, its server is ended before and after, so that the desktop of
# this display is its own.
end_wine() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2> /dev/null || true
    wineserver -w 2> /dev/null || true
  fi
}
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$manager" ] && kill "$manager" 2>/dev/null;
      end_wine; rm -rf "$work"' EXIT
source "$(dirname "$0")/driver.sh"
end_wine

photograph() {
  [ -n "${SCREENSHOTS:-}" ] || return 0
  sleep 1
  import -window root "$SCREENSHOTS/$1.png"
}

# A window manager, as a desktop has one: it frames the windows and hands
# the focus on.
if command -v openbox > /dev/null; then
  openbox > /dev/null 2>&1 &
  manager=$!
fi

cp "$list" "$work/user.csv"
"$linux" --batch "$work/user.csv" "$work/expected.csv"

"$wine" "$program" 2> "$work/stderr" &
pid=$!
form=$(find_window Form1)
xdotool windowfocus --sync "$form" 2>/dev/null || xdotool windowactivate --sync "$form"
sleep 1
# The icon wine gives the window system: the program's own, whose header row
# is this blue, not one of wine's.
xprop -id "$form" -notype -f _NET_WM_ICON 32x ' $0+\n' _NET_WM_ICON | grep -q 0xff2f6db3 ||
  fail "the window does not carry the program's icon"

click 40 20                               # the path field
key ctrl+a
xdotool type --delay 5 "$("$wine" winepath -w "$work/user.csv")"
click 361 21                              # "1"
photograph window-loaded
click 386 21                              # "2"
click 416 21                              # "3"

dialog=$(find_window "Speichern unter")
photograph save-dialog
xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowactivate --sync "$dialog"
xdotool type --delay 5 "$("$wine" winepath -w "$work/trimmed.csv")"
xdotool key Return
for _ in $(seq 150); do
  [ -s "$work/trimmed.csv" ] && break
  sleep 0.2
done
[ -f "$work/trimmed.csv" ] || fail "nothing was saved"
cmp "$work/trimmed.csv" "$work/expected.csv" || fail "the saved list differs from the Linux one"
photograph window-saved
kill -0 "$pid" 2>/dev/null || fail "the program is gone"

xdotool windowfocus --sync "$form" 2>/dev/null || xdotool windowactivate --sync "$form"
xdotool key --clearmodifiers alt+F4
status=0
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "listtrim.com still runs after the window closed"
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "listtrim.com ended with status $status"
echo "windows typical use: the saved list is the Linux batch mode's, byte for byte"
