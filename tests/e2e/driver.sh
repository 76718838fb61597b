# Shared by the scripts that drive the real program in a virtual X server.
# The caller sets `work` (a scratch folder) and `form` (the main window, once
# found) and keeps the program's process id in `pid`.

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/stderr" ]; then
    echo "the program said:" >&2
    cat "$work/stderr" >&2
  fi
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

# Clicks at a point of the main window's client area.
click() {
  xdotool mousemove --window "$form" "$1" "$2" click 1
  sleep 0.3
}

key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}

# Types `name` into the save dialog, confirms it, and compares the file
# written there byte for byte with `expected`.
save_as_and_compare() {
  local name=$1 expected=$2 dialog
  dialog=$(find_window "Speichern unter")
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 5 "$name"
  xdotool key Return
  for _ in $(seq 150); do
    [ -s "$name" ] && break
    sleep 0.2
  done
  [ -f "$name" ] || fail "nothing was saved"
  cmp "$name" "$expected" || fail "the saved list differs from the expected one"
}
