#!/usr/bin/env bash
# Whether the grid's huge-page advice (MADV_HUGEPAGE on its row storage) pays:
# times `listtrim_bench --load` of a sample list with the advice as built and
# with transparent huge pages turned off for the process
# (prctl(PR_SET_THP_DISABLE), which makes the advice do nothing, so that both
# run the same binary), back to back and each after PAUSE seconds of idle.
# The two take turns at going first.
#
# Usage: bench/huge_pages.sh [LINES]      (default 10000000 data lines, 2.5 GB)
# Environment: ROUNDS (default 3), PAUSE (default 15 seconds),
#              BUILD (default build-bench) the Release build folder, made here;
#              TMPDIR where the list goes.
set -euo pipefail

lines=${1:-10000000}
rounds=${ROUNDS:-3}
pause=${PAUSE:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
[[ $lines =~ ^[0-9]+$ && $rounds =~ ^[1-9][0-9]*$ && $pause =~ ^[0-9]+$ ]] || {
  echo "usage: huge_pages.sh [LINES]   (ROUNDS=n, PAUSE=seconds)" >&2
  exit 2
}
command -v python3 > /dev/null || { echo "huge_pages.sh: python3 is missing" >&2; exit 1; }

cmake -S "$root" --preset bench -B "$build" > /dev/null
cmake --build "$build" -j"$(nproc)" --target listtrim_bench > /dev/null
bench=$build/bench/listtrim_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/listtrim-pages-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --write-list "$lines" "$work/list.csv" > /dev/null
sync
cat "$work/list.csv" > /dev/null

# PR_SET_THP_DISABLE is 41; it is inherited across exec.
without_huge_pages() {
  python3 -c 'import ctypes, os, sys
if ctypes.CDLL(None).prctl(41, 1, 0, 0, 0) != 0: sys.exit("prctl failed")
os.execv(sys.argv[1], sys.argv[1:])' "$@"
}

run() {  # kind (huge or small), results file
  local line
  if [[ $1 == huge ]]; then
    line=$("$bench" --load "$work/list.csv" | head -n 1)
  else
    line=$(without_huge_pages "$bench" --load "$work/list.csv" | head -n 1)
  fi
  # "load 1: 3.456 s, ..., 12345 page faults"
  echo "$line" | awk '{ print $3, $(NF - 2) }' >> "$work/$2"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for mode in back pause; do
  for round in $(seq 1 "$rounds"); do
    order=(huge small)
    (( round % 2 == 0 )) && order=(small huge)
    for kind in "${order[@]}"; do
      [[ $mode == pause ]] && sleep "$pause"
      run "$kind" "$mode-$kind"
    done
  done
done

echo "huge_pages.sh: $lines data lines ($(stat -c %s "$work/list.csv") bytes), $rounds rounds," \
     "$(date -u '+%Y-%m-%d %H:%M UTC'); THP: $(cat /sys/kernel/mm/transparent_hugepage/enabled)"
echo
echo "| pages | mode | median load | page faults (median) | all loads, s |"
echo "|---|---|---|---|---|"
for mode in back pause; do
  for kind in huge small; do
    label="huge pages advised"
    [[ $kind == small ]] && label="4 KiB pages"
    mode_label="back to back"
    [[ $mode == pause ]] && mode_label="after $pause s idle"
    echo "| $label | $mode_label | $(cut -d' ' -f1 "$work/$mode-$kind" | median) s |" \
         "$(cut -d' ' -f2 "$work/$mode-$kind" | median) |" \
         "$(cut -d' ' -f1 "$work/$mode-$kind" | tr '\n' ' ')|"
  done
done
