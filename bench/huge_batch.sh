#!/usr/bin/env bash
# listtrim --batch once on a list larger than this machine's memory: makes
# the sample list of LINES data lines (default 100,000,000, about 25 GB),
# runs the batch mode on it once, reports its time and peak memory, and
# removes both files. Not for CI: writing the list alone takes minutes.
#
# Usage: bench/huge_batch.sh [LINES]
# Environment: BUILD (default build-bench) the Release build folder, made here;
#              TMPDIR where the list and the output go.
set -euo pipefail

lines=${1:-100000000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
folder=${TMPDIR:-/tmp}
[[ $lines =~ ^[0-9]+$ ]] || { echo "usage: huge_batch.sh [LINES]" >&2; exit 2; }
command -v /usr/bin/time > /dev/null || { echo "huge_batch.sh: /usr/bin/time is missing" >&2; exit 1; }

# The sample list takes 251 bytes a line, the output about 0.4 of that; a
# tenth more for what else the disk holds meanwhile.
needed=$(( lines * 251 * 3 / 2 ))
free=$(df --output=avail -B1 "$folder" | tail -n 1)
if (( free < needed )); then
  echo "huge_batch.sh: $folder has $(( free >> 30 )) GiB free, $(( needed >> 30 )) GiB needed;" \
       "skipped (set TMPDIR to a larger disk)"
  exit 0
fi

cmake -S "$root" --preset bench -B "$build" > /dev/null
cmake --build "$build" -j"$(nproc)" --target listtrim_bench listtrim > /dev/null

work=$(mktemp -d "$folder/listtrim-huge-XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
"$build/bench/listtrim_bench" --write-list "$lines" "$work/list.csv" > /dev/null
sync
echo "list written in $(( $(date +%s) - start )) s: $(stat -c %s "$work/list.csv") bytes"

/usr/bin/time -f '%e %M %U %S' -o "$work/usage" "$build/listtrim" --batch "$work/list.csv" \
  "$work/out.csv"
read -r wall kb user sys < "$work/usage"
echo "listtrim --batch, $lines data lines: $wall s wall, CPU $user s user + $sys s system," \
     "peak RSS $(( kb / 1024 )) MiB; output $(stat -c %s "$work/out.csv") bytes" \
     "($(free -g | awk '/^Mem:/ { print $2 }') GB of memory, $(nproc) cores)"
