#!/usr/bin/env bash
# The widget tests of Windows' own dialogs (the common file dialog, the
# message box) under wine on the display that xvfb-run gives, where wine can
# make their windows. Wine's server is ended before and after, so that its
# desktop is this display's.
# Usage: windows_own_dialogs.sh PLATFORM_TEST
#   (run it inside xvfb-run; WINE names the command that runs a Windows
#   program, by default wine, and WINEPREFIX its prefix)
set -euo pipefail
wine=${WINE:-wine}
end_wine() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2> /dev/null || true
    wineserver -w 2> /dev/null || true
  fi
}
trap end_wine EXIT
end_wine
LISTTRIM_WINDOWS_DISPLAY=1 "$wine" "$1" -platform offscreen \
  --gtest_filter='CommonDialogTest.*:ErrorBoxTest.*'
