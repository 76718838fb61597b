#!/usr/bin/env bash
# listtrim --batch side by side with the same job done by mawk and by
# Python's csv module, with `wc -l` as the floor of reading the file once and
# `cp` + `sync` of it as the floor of reading it, writing it and flushing it
# to the disk, which a save does too.
#
# Usage: bench/compare.sh [LINES]      (default 1000000 data lines)
# Environment: ROUNDS (default 3) rounds of each mode;
#              PAUSE (default 10) seconds of idle before each run of the
#              "after a pause" mode; 0 leaves that mode out;
#              PYTHON=0 leaves Python out (it takes 40 s at 10M lines);
#              BUILD (default build-bench) the Release build folder, made here;
#              TMPDIR where the lists go (about 3.3 x 250 MB at 1M lines).
#
# The job: load the list, cut its eighth field at the last slash in every line
# under the header, write the first eight fields joined by ";" with CR LF.
# mawk's split is exact only without quotes and without blanks around the
# separators, so all run on such a variant of the sample list; listtrim
# also runs on the sample list itself. The outputs of listtrim, mawk and
# Python on the variant must be identical, or the script fails.
#
# Each round runs every job once, starting one job further along than the
# round before, so that no job always follows the same one (a run after
# Python's long one, or after a run that left the disk busy, starts colder).
# The rounds run twice: back to back, and each run after PAUSE seconds of
# idle, which is how a user starts the tool (a virtual machine's host may
# take back memory the guest left idle, which the next run pays for).
set -euo pipefail

lines=${1:-1000000}
rounds=${ROUNDS:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}

for tool in mawk python3 /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done
pause=${PAUSE:-10}
python=${PYTHON:-1}
[[ $lines =~ ^[0-9]+$ && $rounds =~ ^[1-9][0-9]*$ && $pause =~ ^[0-9]+$ ]] || {
  echo "usage: compare.sh [LINES]   (ROUNDS=n, at least 1; PAUSE=seconds)" >&2
  exit 2
}

cmake -S "$root" --preset bench -B "$build" > /dev/null
cmake --build "$build" -j"$(nproc)" --target listtrim_bench listtrim > /dev/null
listtrim=$build/listtrim

work=$(mktemp -d "${TMPDIR:-/tmp}/listtrim-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT

export LC_ALL=C  # bytes, not characters, for sed, awk and sort

"$build/bench/listtrim_bench" --write-list "$lines" "$work/sample.csv" > /dev/null
# The variant: no quotes, no blanks at the ends of fields, CR LF kept.
tr -d '"' < "$work/sample.csv" |
  sed -E 's/[[:blank:]]*;[[:blank:]]*/;/g; s/^[[:blank:]]+//; s/[[:blank:]]+(\r?)$/\1/' \
    > "$work/variant.csv"
# Two lines, for the memory a run needs for nothing.
head -n 2 "$work/variant.csv" > "$work/tiny.csv"
# The lists just written go to the disk now, not while the runs are timed,
# where they would slow down whichever run waits for the disk (listtrim's
# save does, with its fsync).
sync

cat > "$work/cut.awk" << 'EOF'
BEGIN { FS = ";"; RS = "\r?\n"; ORS = "\r\n" }
{
  p = $8
  if (NR > 1 && !sub(/\/[^\/]*$/, "", p)) p = ""
  print $1 ";" $2 ";" $3 ";" $4 ";" $5 ";" $6 ";" $7 ";" p
}
EOF

cat > "$work/cut.py" << 'EOF'
import csv
import sys

with open(sys.argv[1], newline="", encoding="latin-1") as source, \
     open(sys.argv[2], "w", newline="", encoding="latin-1") as target:
    writer = csv.writer(target, delimiter=";", lineterminator="\r\n",
                        quoting=csv.QUOTE_NONE, quotechar=None, escapechar=None)
    for number, row in enumerate(csv.reader(source, delimiter=";", quotechar='"')):
        row = (row + [""] * 8)[:8]
        if number > 0:
            slash = row[7].rfind("/")
            row[7] = row[7][:slash] if slash >= 0 else ""
        writer.writerow(row)
EOF

# name|file|command with IN and OUT in place of the files; paths quoted for bash -c
q() { printf '%q' "$1"; }
jobs=(
  "listtrim --batch|sample|$(q "$listtrim") --batch IN OUT"
  "listtrim --batch|variant|$(q "$listtrim") --batch IN OUT"
  "mawk|variant|mawk -f $(q "$work/cut.awk") IN > OUT"
  "wc -l|variant|wc -l IN > OUT"
  "cp + sync|variant|cp IN OUT && sync OUT"
)
[[ $python == 0 ]] || jobs+=("python3 csv|variant|python3 $(q "$work/cut.py") IN OUT")
name_of() { echo "${1%%|*}"; }
file_of() { local rest=${1#*|}; echo "${rest%%|*}"; }
command_of() { local rest=${1#*|}; echo "${rest#*|}"; }

# Runs job $1 once; appends "wall_us peak_kb cpu_s" to $work/$2.
measure() {
  local command
  command=$(command_of "$1")
  command=${command//IN/$(q "$work/$(file_of "$1").csv")}
  command=${command//OUT/$(q "$work/out.csv")}
  local start end
  rm -f "$work/out.csv"
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$work/usage" bash -c "$command"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(awk '{ print $1, $2 + $3 }' "$work/usage")" >> "$work/$2"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The outputs on the variant, compared once before any timing.
check() {  # job index, name of the output
  local command
  command=$(command_of "${jobs[$1]}")
  command=${command//IN/$(q "$work/variant.csv")}
  bash -c "${command//OUT/$(q "$work/check-$2.csv")}"
}
check 1 listtrim
check 2 mawk
cmp "$work/check-listtrim.csv" "$work/check-mawk.csv" ||
  { echo "compare.sh: listtrim and mawk differ on the variant" >&2; exit 1; }
if [[ $python != 0 ]]; then
  check 5 python3
  cmp "$work/check-listtrim.csv" "$work/check-python3.csv" ||
    { echo "compare.sh: listtrim and Python differ on the variant" >&2; exit 1; }
fi
rm -f "$work"/check-*.csv

cat "$work/sample.csv" "$work/variant.csv" > /dev/null  # a warm cache for everyone
load=$(cut -d' ' -f1-3 /proc/loadavg)

# The empty runs (a two-line list), then the rounds of each mode.
for i in "${!jobs[@]}"; do
  command=$(command_of "${jobs[$i]}")
  command=${command//IN/$(q "$work/tiny.csv")}
  command=${command//OUT/$(q "$work/out.csv")}
  /usr/bin/time -f '%M' -o "$work/usage" bash -c "$command"
  cat "$work/usage" >> "$work/empty-$i"
done
modes=(back)
(( pause > 0 )) && modes+=(pause)
count=${#jobs[@]}
for mode in "${modes[@]}"; do
  for round in $(seq 0 $((rounds - 1))); do
    for k in $(seq 0 $((count - 1))); do
      i=$(( (round + k) % count ))
      [[ $mode == pause ]] && sleep "$pause"
      measure "${jobs[$i]}" "$mode-$i"
    done
  done
done

size=$(stat -c %s "$work/variant.csv")
sample_size=$(stat -c %s "$work/sample.csv")

echo "listtrim compare.sh: $lines data lines, $rounds rounds, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)," \
     "$(free -g | awk '/^Mem:/ { print $2 }') GB, $(uname -sr)"
echo "Variant: $size bytes; sample list: $sample_size bytes; load average before: $load"
for mode in "${modes[@]}"; do
  mawk_us=$(cut -d' ' -f1 "$work/$mode-2" | median)
  floor_us=$(cut -d' ' -f1 "$work/$mode-4" | median)
  echo
  if [[ $mode == back ]]; then
    echo "Back to back:"
  else
    echo "Each run after $pause s of idle:"
  fi
  echo
  echo "| run | file | median time | ratio to mawk | ratio to cp + sync | CPU (user + sys) | peak RSS | peak RSS / file | above empty run / file |"
  echo "|---|---|---|---|---|---|---|---|---|"
  for i in "${!jobs[@]}"; do
    file=$(file_of "${jobs[$i]}")
    bytes=$size
    [[ $file == sample ]] && bytes=$sample_size
    us=$(cut -d' ' -f1 "$work/$mode-$i" | median)
    kb=$(cut -d' ' -f2 "$work/$mode-$i" | median)
    cpu=$(cut -d' ' -f3 "$work/$mode-$i" | median)
    empty_kb=$(median < "$work/empty-$i")
    awk -v n="$(name_of "${jobs[$i]}")" -v f="$file" -v us="$us" -v m="$mawk_us" -v c="$floor_us" \
      -v cpu="$cpu" -v kb="$kb" -v e="$empty_kb" -v s="$bytes" \
      'BEGIN { printf "| %s | %s | %.2f s | %.2f | %.2f | %.2f s | %.0f MB | %.3f | %.3f |\n",
                      n, f, us / 1e6, us / m, us / c, cpu, kb / 1024, kb * 1024 / s,
                      (kb - e) * 1024 / s }'
  done
  echo
  echo "All runs, wall seconds: $(for i in "${!jobs[@]}"; do
    printf '%s (%s): %s; ' "$(name_of "${jobs[$i]}")" "$(file_of "${jobs[$i]}")" \
      "$(cut -d' ' -f1 "$work/$mode-$i" | awk '{ printf "%.2f ", $1 / 1e6 }')"; done)"
done
echo
echo "Times are wall-clock medians, warm cache; CPU time and peak RSS from GNU time, medians too."
echo "Empty runs (2 lines): $(for i in "${!jobs[@]}"; do
  printf '%s %s KB; ' "$(name_of "${jobs[$i]}")" "$(median < "$work/empty-$i")"; done)"
