#!/usr/bin/env bash
# listtrim --batch side by side with the same job done by mawk, by Python's
# csv module, and with `wc -l` as the floor of reading the file once.
#
# Usage: bench/compare.sh [LINES]      (default 1000000 data lines)
# Environment: ROUNDS (default 3) runs of each, alternating;
#              BUILD (default build-bench) the Release build folder, made here;
#              TMPDIR where the lists go (about 2.3 x 250 MB at 1M lines).
#
# The job: load the list, cut its eighth field at the last slash in every line
# under the header, write the first eight fields joined by ";" with CR LF.
# mawk's split is exact only without quotes and without blanks around the
# separators, so all four run on such a variant of the sample list; listtrim
# also runs on the sample list itself. The outputs of listtrim, mawk and
# Python on the variant must be identical, or the script fails.
set -euo pipefail

lines=${1:-1000000}
rounds=${ROUNDS:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}

for tool in mawk python3 /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done
[[ $lines =~ ^[0-9]+$ && $rounds =~ ^[1-9][0-9]*$ ]] || {
  echo "usage: compare.sh [LINES]   (ROUNDS=n, at least 1)" >&2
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

# name|command with IN and OUT in place of the files; paths quoted for bash -c
q() { printf '%q' "$1"; }
jobs=(
  "listtrim --batch|$(q "$listtrim") --batch IN OUT"
  "mawk|mawk -f $(q "$work/cut.awk") IN > OUT"
  "python3 csv|python3 $(q "$work/cut.py") IN OUT"
  "wc -l|wc -l IN > OUT"
)

# Runs job $1 on file $2 once; appends "wall_us peak_kb cpu_s" to $work/$3.
measure() {
  local command=${1//IN/$(q "$2")}
  command=${command//OUT/$(q "$work/out.csv")}
  local start end
  rm -f "$work/out.csv"
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$work/usage" bash -c "$command"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(awk '{ print $1, $2 + $3 }' "$work/usage")" >> "$work/$3"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The outputs on the variant, compared once before any timing.
for job in "${jobs[@]:0:3}"; do
  name=${job%%|*}
  command=${job#*|}
  command=${command//IN/$(q "$work/variant.csv")}
  bash -c "${command//OUT/$(q "$work/check-${name%% *}.csv")}"
done
cmp "$work/check-listtrim.csv" "$work/check-mawk.csv" ||
  { echo "compare.sh: listtrim and mawk differ on the variant" >&2; exit 1; }
cmp "$work/check-listtrim.csv" "$work/check-python3.csv" ||
  { echo "compare.sh: listtrim and Python differ on the variant" >&2; exit 1; }
rm -f "$work"/check-*.csv

cat "$work/sample.csv" "$work/variant.csv" > /dev/null  # a warm cache for everyone
load=$(cut -d' ' -f1-3 /proc/loadavg)

# The empty runs, then the rounds, each job once per round.
for i in "${!jobs[@]}"; do
  measure "${jobs[$i]#*|}" "$work/tiny.csv" "empty-$i"
done
for _ in $(seq "$rounds"); do
  measure "${jobs[0]#*|}" "$work/sample.csv" "sample"
  for i in "${!jobs[@]}"; do
    measure "${jobs[$i]#*|}" "$work/variant.csv" "variant-$i"
  done
done

size=$(stat -c %s "$work/variant.csv")
sample_size=$(stat -c %s "$work/sample.csv")
mawk_us=$(cut -d' ' -f1 "$work/variant-1" | median)

echo "listtrim compare.sh: $lines data lines, $rounds rounds, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)," \
     "$(free -g | awk '/^Mem:/ { print $2 }') GB, $(uname -sr)"
echo "Variant: $size bytes; sample list: $sample_size bytes; load average before: $load"
echo
echo "| run | file | median time | ratio to mawk | CPU (user + sys) | peak RSS | peak RSS / file | above empty run / file |"
echo "|---|---|---|---|---|---|---|---|"
row() {  # name, file label, results file, empty results file, file size
  local us kb cpu empty_kb
  us=$(cut -d' ' -f1 "$work/$3" | median)
  kb=$(cut -d' ' -f2 "$work/$3" | median)
  cpu=$(cut -d' ' -f3 "$work/$3" | median)
  empty_kb=$(cut -d' ' -f2 "$work/$4" | median)
  awk -v n="$1" -v f="$2" -v us="$us" -v m="$mawk_us" -v cpu="$cpu" -v kb="$kb" -v e="$empty_kb" \
    -v s="$5" 'BEGIN { printf "| %s | %s | %.2f s | %.2f | %.2f s | %.0f MB | %.2f | %.2f |\n",
                       n, f, us / 1e6, us / m, cpu, kb / 1024, kb * 1024 / s, (kb - e) * 1024 / s }'
}
row "listtrim --batch" "sample" sample empty-0 "$sample_size"
for i in "${!jobs[@]}"; do
  row "${jobs[$i]%%|*}" "variant" "variant-$i" "empty-$i" "$size"
done
echo
echo "Times are wall-clock medians, warm cache; CPU time and peak RSS from GNU time, medians too."
echo "Empty runs (2 lines): $(for i in "${!jobs[@]}"; do
  printf '%s %s KB; ' "${jobs[$i]%%|*}" "$(cut -d' ' -f2 "$work/empty-$i" | median)"; done)"
