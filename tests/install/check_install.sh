#!/bin/sh
# Installs the build into a temporary DESTDIR under /usr/local, as `make
# install` does, and checks what arrives: exactly the program, the desktop
# entry, the icon and the manual page, each valid. Then uninstalls it as `make
# uninstall` does and checks that nothing of it is left.
# Usage: check_install.sh CMAKE BUILD_DIR UNINSTALL_SCRIPT
set -eu
cmake=$1
build=$2
uninstall=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root "$cmake" --install "$build" --prefix /usr/local >/dev/null

prefix=$root/usr/local
found=$(cd "$root" && find . -type f | sort)
expected="./usr/local/bin/listtrim
./usr/local/libexec/listtrim/listtrim-window
./usr/local/share/applications/listtrim.desktop
./usr/local/share/doc/listtrim/changelog.gz
./usr/local/share/doc/listtrim/copyright
./usr/local/share/icons/hicolor/scalable/apps/listtrim.svg
./usr/local/share/man/man1/listtrim.1.gz"
[ "$found" = "$expected" ] || fail "installed files differ:
$found"
[ -x "$prefix/bin/listtrim" ] || fail "the program is not executable"

# The entry runs the usual batch call itself and finds the full program for
# every other call, wherever the prefix is.
version=$("$prefix/bin/listtrim" --version) || fail "listtrim --version failed"
[ "$version" = "$("$prefix/libexec/listtrim/listtrim-window" --version)" ] ||
  fail "the entry's version differs from the full program's: $version"
printf 'Kopf;2;3;4;5;6;7;Pfad\r\na;b;c;d;e;f;g;/x/y.txt\r\n' > "$root/liste.csv"
"$prefix/bin/listtrim" --batch "$root/liste.csv" "$root/kurz.csv" || fail "listtrim --batch failed"
[ "$(cat "$root/kurz.csv")" = "$(printf 'Kopf;2;3;4;5;6;7;Pfad\r\na;b;c;d;e;f;g;/x\r')" ] ||
  fail "listtrim --batch saved: $(cat "$root/kurz.csv")"
rm "$root/liste.csv" "$root/kurz.csv"

# The desktop entry: valid without a single remark, and opening a list file.
entry=$prefix/share/applications/listtrim.desktop
remarks=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
for line in 'Type=Application' 'Name=Listen kürzen' 'Exec=listtrim %f' 'Icon=listtrim' \
            'Categories=Office;' 'MimeType=text/csv;' 'Terminal=false'; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks: $line"
done
grep -q '^Comment=..*' "$entry" || fail "desktop entry has no comment"

# The icon: well-formed SVG that scales.
icon=$prefix/share/icons/hicolor/scalable/apps/listtrim.svg
xmllint --noout "$icon" || fail "icon is not well-formed XML"
[ "$(xmllint --xpath 'local-name(/*)' "$icon")" = svg ] || fail "icon is not an SVG"
xmllint --xpath 'string(/*/@viewBox)' "$icon" | grep -q . || fail "icon has no viewBox"

# The manual page: section 1, German, and groff has nothing to complain about.
page=$(gzip -dc "$prefix/share/man/man1/listtrim.1.gz")
echo "$page" | head -1 | grep -q '^\.TH LISTTRIM 1 ' || fail "manual page is not in section 1"
warnings=$(echo "$page" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
text=$(echo "$page" | groff -man -Tutf8 -P-cbou 2>/dev/null)
for words in 'listtrim - Pfade in semikolon-getrennten Listen kürzen' 'BESCHREIBUNG' 'Strg+1' \
             'Strg+O' 'Strg+Z' 'Strg+Y' 'Strg+A' 'Strg+F' 'F3' '× gekürzt' \
             '-h, --help' '-v, --version' 'BEISPIELE' 'SIEHE AUCH'; do
  echo "$text" | grep -qF -- "$words" || fail "manual page lacks: $words"
done
# German text, hyphenated by no English rules: no line of it ends in a hyphen
# that groff put there, at any width.
for width in 50 65 80 100; do
  broken=$(echo "$page" | groff -man -Tutf8 -rLL=${width}n -P-cbou 2>/dev/null |
           grep -c '‐$' || true)
  [ "$broken" = 0 ] || fail "manual page hyphenated at width $width"
done

# The uninstall takes away every file and folder of ours, and nothing else.
mkdir -p "$prefix/share/doc/andere"
touch "$prefix/bin/andere" "$prefix/share/doc/andere/copyright"
"$cmake" -D BUILD_DIR="$build" -D PREFIX=/usr/local -D DESTDIR="$root" -P "$uninstall" >/dev/null ||
  fail "uninstall failed"
left=$(cd "$root" && find . -name '*listtrim*' -o -type f | sort)
[ "$left" = "./usr/local/bin/andere
./usr/local/share/doc/andere/copyright" ] || fail "after the uninstall:
$left"
echo "install: ok"
