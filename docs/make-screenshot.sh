#!/usr/bin/env bash
# Remakes docs/screenshot.png: the window after loading examples/user.csv.
# Needs a build (make build) and ImageMagick's `import` (Debian imagemagick).
# Usage: docs/make-screenshot.sh   (starts its own virtual X server)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${LISTTRIM_IN_XVFB:-}" ]; then
  command -v import >/dev/null || { echo "needs ImageMagick: apt-get install imagemagick" >&2; exit 1; }
  LISTTRIM_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x900x24 -noreset" "$0" "$@"
fi

./build/listtrim &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  form=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) || true
  [ -n "$form" ] && break
  sleep 0.2
done
xdotool windowfocus --sync "$form"
xdotool mousemove --window "$form" 40 20 click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "examples/user.csv"
xdotool mousemove --window "$form" 361 21 click 1
xdotool mousemove --window "$form" 600 300
sleep 1
import -window "$form" docs/screenshot.png
echo "wrote docs/screenshot.png"
