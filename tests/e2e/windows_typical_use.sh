#!/usr/bin/env bash
# The Windows build's window under wine, in German, started as `listtrim`
# typed in a console starts it (listtrim.com hands the call to listtrim.exe)
# and driven as a person would, on a list in a folder whose name has an
# umlaut and a space ("Müller Daten"): types the list's path into the path
# field, clicks "1" and "2", picks the list again with Ctrl+O in Windows' own
# open dialog by its bare name (which only its folder holds), clicks "2" and
# "3" and names the file in Windows' own save dialog, again by its bare name;
# then compares the saved file byte for byte with what the Linux program's
# batch mode makes of the same list. Checks that the window carries its icon,
# that a failed load shows Windows' own message box with the program's title,
# that listtrim.com ends with the window, with its status; and that the
# program keeps nothing in the registry and leaves another Qt program's
# dialog state alone, also when it is killed while a dialog is open.
# Usage: windows_typical_use.sh LISTTRIM_COM LINUX_LISTTRIM LIST
#   (run it inside xvfb-run; WINE names the command that runs a Windows
#   program, by default wine, and WINEPREFIX its prefix; with SCREENSHOTS
#   naming a folder, the window and the dialogs are photographed into it)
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

# Brings a window to the front and gives it the keyboard.
activate() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowactivate --sync "$1"
}

# A window manager, as a desktop has one: it frames the windows and hands
# the focus on.
if command -v openbox > /dev/null; then
  openbox > /dev/null 2>&1 &
  manager=$!
fi

# Wine speaks the language of the locale it starts in: a German one, made
# here where the system has none.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 "$work/de_DE.UTF-8" 2>/dev/null ||
    fail "cannot make a German locale (Debian's package locales)"
  export LOCPATH=$work
fi
german() { LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 "$@"; }

folder="$work/Müller Daten"
mkdir "$folder"
cp "$list" "$folder/user.csv"
"$linux" --batch "$folder/user.csv" "$work/expected.csv"
windows_name() { "$wine" winepath -w "$1" 2>/dev/null; }

# The dialog state of another Qt program, which must stay as it is.
qt_state='HKCU\Software\QtProject\FileDialog'
"$wine" reg add "$qt_state" /v lastVisited /d 'file:///C:/woanders' /f > /dev/null
qt_state_kept() {
  "$wine" reg query "$qt_state" /v lastVisited 2>/dev/null | grep -qF 'file:///C:/woanders'
}
# The registry's keys as wine keeps them on disk, once its server, ended,
# has written them there.
registry_keys() {
  end_wine
  grep '^\[' "${WINEPREFIX:-$HOME/.wine}/user.reg" | sed 's/\] [0-9]*$/]/' | sort
}
registry_keys > "$work/keys.before"

german "$wine" "$program" 2> "$work/stderr" &
pid=$!
form=$(find_window Form1)
activate "$form"
sleep 1
# The icon wine gives the window system: the program's own, whose header row
# is this blue, not one of wine's.
xprop -id "$form" -notype -f _NET_WM_ICON 32x ' $0+\n' _NET_WM_ICON | grep -q 0xff2f6db3 ||
  fail "the window does not carry the program's icon"

# A list that is not there: Windows' own message box, with the program's
# title as its caption.
click 40 20                               # the path field
key ctrl+a
xdotool type --delay 25 "$(windows_name "$folder/fehlt.csv")"
click 361 21                              # "1"
box=$(find_window listtrim)
photograph error-box
activate "$box"
key Return

click 40 20
key ctrl+a
xdotool type --delay 25 "$(windows_name "$folder/user.csv")"
click 361 21                              # "1"
photograph window-loaded
click 386 21                              # "2"

# Ctrl+O opens in the path field's folder: the bare name finds the list.
activate "$form"
key ctrl+o
dialog=$(find_window "Öffnen")
photograph open-dialog
activate "$dialog"
key ctrl+a
xdotool type --delay 25 "user.csv"
xdotool key Return
sleep 2
activate "$form"
click 386 21                              # "2", on the list as loaded again
click 416 21                              # "3"

# The save dialog opens in the list's folder: the bare name saves there.
dialog=$(find_window "Speichern")
photograph save-dialog
activate "$dialog"
xdotool type --delay 25 "gekürzt.csv"
xdotool key Return
saved="$folder/gekürzt.csv"
for _ in $(seq 150); do
  [ -s "$saved" ] && break
  sleep 0.2
done
[ -f "$saved" ] || fail "nothing was saved in the list's folder"
cmp "$saved" "$work/expected.csv" || fail "the saved list differs from the Linux one"
photograph window-saved
kill -0 "$pid" 2>/dev/null || fail "the program is gone"

activate "$form"
key alt+F4
status=0
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "listtrim.com still runs after the window closed"
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "listtrim.com ended with status $status"

# Killed while its save dialog is open, the program leaves the registry as
# it was.
german "$wine" "$program" 2> "$work/stderr" &
pid=$!
form=$(find_window Form1)
activate "$form"
click 416 21                              # "3"
find_window "Speichern" > /dev/null
qt_state_kept || fail "another Qt program's dialog state is gone while the dialog is open"
kill -9 "$(xdotool getwindowpid "$form")"
wait "$pid" || true
pid=""
qt_state_kept || fail "another Qt program's dialog state is gone after the kill"
registry_keys > "$work/keys.after"
comm -13 "$work/keys.before" "$work/keys.after" > "$work/keys.new"
if grep -Ei 'qtproject|listtrim|comdlg32' "$work/keys.new"; then
  fail "the run left these keys in the registry"
fi
"$wine" reg delete 'HKCU\Software\QtProject' /f > /dev/null
echo "windows typical use: the list saved in \"Müller Daten\" is the Linux batch mode's, byte" \
     "for byte; new registry keys: $(tr '\n' ' ' < "$work/keys.new")"
