#!/usr/bin/env bash
# The batch mode reading a gzip list itself, against the shell's way,
# `zcat LISTE.gz | listtrim --batch - -`, in the same run; with the plain
# list's run and `zcat` alone as the floors of each half, and the inflate's
# own tool, ISA-L's `igzip -d -c` (one thread), as the floor of the inflate
# (where igzip is installed: Debian's isal).
#
# Usage: bench/gzip_compare.sh [LINES]      (default 1000000 data lines)
# Environment: ROUNDS (default 5) runs of each job; LEVEL (default 6) gzip's
#              level for the list; BUILD (default build-bench) the Release
#              build folder, made here; TMPDIR where the lists go (about
#              2.3 x 250 MB at 1M lines).
#
# Each round runs every job once, each round starting one job further along,
# so that no job always follows the same one. All outputs must be the same
# bytes, or the script fails. The table gives medians of wall-clock time and
# of CPU time (user + system), and each job's wall time against the pipe's.
set -euo pipefail

lines=${1:-1000000}
rounds=${ROUNDS:-5}
level=${LEVEL:-6}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}

for tool in gzip zcat /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "gzip_compare.sh: $tool is missing" >&2; exit 1; }
done
[[ $lines =~ ^[0-9]+$ && $rounds =~ ^[1-9][0-9]*$ && $level =~ ^[1-9]$ ]] || {
  echo "usage: gzip_compare.sh [LINES]   (ROUNDS=n, at least 1; LEVEL=1..9)" >&2
  exit 2
}

cmake -S "$root" --preset bench -B "$build" > /dev/null
cmake --build "$build" --target listtrim_bench listtrim > /dev/null
listtrim=$build/listtrim

work=$(mktemp -d "${TMPDIR:-/tmp}/listtrim-gzip-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/bench/listtrim_bench" --write-list "$lines" list.csv > /dev/null
gzip -"$level" -c list.csv > list.csv.gz
sync

# name|command; each writes its output (if any) to out-<name>.csv.
jobs=(
  "gzip|\"$listtrim\" --batch list.csv.gz out-gzip.csv"
  "zcat-pipe|zcat list.csv.gz | \"$listtrim\" --batch - - > out-zcat-pipe.csv"
  "plain|\"$listtrim\" --batch list.csv out-plain.csv"
  "zcat-alone|zcat list.csv.gz > /dev/null"
)
if command -v igzip > /dev/null; then
  jobs+=("igzip-alone|igzip -d -c list.csv.gz > /dev/null")
fi

run() {  # name command: appends "wall cpu" to times-<name>
  /usr/bin/time -f "%e %U %S" -o time.txt bash -c "$2"
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' time.txt >> "times-$1"
}

for ((round = 0; round < rounds; ++round)); do
  for ((k = 0; k < ${#jobs[@]}; ++k)); do
    job=${jobs[(k + round) % ${#jobs[@]}]}
    run "${job%%|*}" "${job#*|}"
  done
done

cmp out-gzip.csv out-zcat-pipe.csv
cmp out-gzip.csv out-plain.csv

median() {  # column of times-<name>
  cut -d' ' -f"$2" "times-$1" | sort -n | awk '{ v[NR] = $1 } END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

pipe=$(median zcat-pipe 1)
echo "$lines data lines: $(stat -c %s list.csv) bytes, gzip -$level: $(stat -c %s list.csv.gz)" \
  "bytes; $rounds rounds; $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-62s %9s %8s %11s  %s\n' job "wall (s)" "CPU (s)" "x the pipe" "all walls"
for job in "${jobs[@]}"; do
  name=${job%%|*}
  shown=${job#*|}
  shown=${shown//\"/}
  shown=${shown//$listtrim/listtrim}
  wall=$(median "$name" 1)
  printf '%-62s %9s %8s %11s  %s\n' "$shown" "$wall" "$(median "$name" 2)" \
    "$(awk -v a="$wall" -v b="$pipe" 'BEGIN { printf "%.2f", a / b }')" \
    "$(cut -d' ' -f1 "times-$name" | paste -sd' ')"
done
