#!/usr/bin/env bash
# The console program of the Windows build, listtrim.com, under wine: the
# batch mode gives the bytes the Linux program gives, from files and through
# pipes (standard input and output in binary mode: no CR added before an LF,
# no byte 26 taken as the end), with the same statuses and, on standard
# error, the same messages; the version as on Linux, and the help with the
# same call and options, telling what works on Windows.
# Usage: windows_console.sh LISTTRIM_COM LINUX_LISTTRIM LIST
#   (WINE names the command that runs a Windows program, by default wine)
set -euo pipefail
# Wine reads the arguments and file names in the locale's encoding.
export LC_ALL=C.UTF-8
wine=${WINE:-wine}
com=$1
linux=$2
list=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The list, gzipped, and one that only binary streams carry over unchanged:
# bare LFs and CRs, byte 26 in a field and at the end of a line, a last line
# without its end.
cp "$list" liste.csv
printf 'Kopf;a;b;c;d;e;f;Pfad\n1;a;b;c;d;e;f;/x/\032y/z\r2;a\032;b;c;d;e;f;/p/q\032\n\032\n3;;;;;;;/ohne/ende' \
  > roh.csv
cp liste.csv "Liste für Köln.csv"
gzip -c liste.csv > liste.csv.gz
mkdir ordner

# Runs the Windows program; its status in $status.
windows() {
  status=0
  "$wine" "$com" "$@" || status=$?
}

# name | arguments, with IN and OUT standing for the input and the output
while IFS='|' read -r name input cuts; do
  [ -n "$name" ] || continue
  "$linux" --batch --cuts "$cuts" "$input" "expected-$name.csv"
  # From a file to a file.
  windows --batch --cuts "$cuts" "$input" "datei-$name.csv"
  [ "$status" -eq 0 ] || fail "$name from a file: status $status"
  cmp -s "expected-$name.csv" "datei-$name.csv" || fail "$name from a file to a file: other bytes"
  # Through pipes, and from a pipe into a file.
  status=0
  "$wine" "$com" --batch --cuts "$cuts" - - < "$input" > "rohr-$name.csv" || status=$?
  [ "$status" -eq 0 ] || fail "$name through pipes: status $status"
  cmp -s "expected-$name.csv" "rohr-$name.csv" || fail "$name through pipes: other bytes"
  status=0
  # shellcheck disable=SC2002  # a pipe, not a file, as standard input
  cat "$input" | "$wine" "$com" --batch - "mix-$name.csv" || status=$?
  if [ "$cuts" = 1 ]; then
    cmp -s "expected-$name.csv" "mix-$name.csv" || fail "$name from a pipe into a file: other bytes"
  fi
done <<'CASES'
liste|liste.csv|1
liste-zweimal|liste.csv|2
liste-ungekürzt|liste.csv|0
roh|roh.csv|1
umlaute|Liste für Köln.csv|1
gzip|liste.csv.gz|1
CASES

# Failures and what is printed: the same status and text as on Linux (the
# console program ends its lines with CR LF, as Windows does).
while IFS='|' read -r name arguments; do
  [ -n "$name" ] || continue
  read -r -a words <<< "$arguments"
  linux_status=0
  "$linux" "${words[@]}" > linux.out 2> linux.err || linux_status=$?
  windows "${words[@]}" > windows.out 2> windows.err
  [ "$status" -eq "$linux_status" ] || fail "$name: status $status, on Linux $linux_status"
  tr -d '\r' < windows.out | cmp -s - linux.out || fail "$name: another output than on Linux"
  tr -d '\r' < windows.err | cmp -s - linux.err || {
    fail "$name: another message than on Linux"
    cat windows.err >&2
  }
done <<'CASES'
missing input|--batch fehlt.csv aus.csv
folder as input|--batch ordner aus.csv
folder as output|--batch liste.csv ordner
usage error|--batch liste.csv
bad count|--batch --cuts x liste.csv aus.csv
version|--version
CASES

# The help names what Windows has in place of FIFOs, /dev, <(...) and SIGPIPE,
# in lines that fit a console 80 columns wide.
windows --help > windows.out 2> windows.err
"$linux" --help > linux.out
[ "$status" -eq 0 ] || fail "help: status $status"
[ ! -s windows.err ] || fail "help: a message on standard error"
tr -d '\r' < windows.out > help.txt
head -n 3 help.txt | cmp -s - <(head -n 3 linux.out) || fail "help: another call than on Linux"
grep -e '^  -' help.txt | cmp -s - <(grep -e '^  -' linux.out) ||
  fail "help: other options than on Linux"
for word in FIFO /dev '<(' SIGPIPE ./- 'grafische Oberfläche'; do
  ! grep -qF -e "$word" help.txt || fail "help: names \"$word\", which Windows lacks"
done
for word in NUL '.\-' 'type liste.csv | listtrim --batch - -' listtrim.exe; do
  grep -qF -e "$word" help.txt || fail "help: does not name \"$word\""
done
while IFS= read -r line; do
  [ "${#line}" -le 80 ] || fail "help: a line of ${#line} columns: $line"
done < help.txt

[ ! -e aus.csv ] || fail "a failed run left aus.csv"
[ "$failures" -eq 0 ] || exit 1
echo "listtrim.com: the same bytes, statuses and messages as on Linux"
