#!/bin/sh
# Builds the Debian package as `make package` does, into a temporary folder,
# and checks its control data and its contents with dpkg-deb, and the whole
# with lintian.
# Usage: check_package.sh CPACK BUILD_DIR SOURCE_DIR
set -eu
cpack=$1
build=$2
source=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "$cpack" -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log" >&2
  fail "cpack failed"
}
set -- "$out"/listtrim_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one package, found: $*"
deb=$1

info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = listtrim ] || fail "package name: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
[ -n "$(field Version)" ] || fail "no version"
case "$(field Maintainer)" in
  *'<'*@*'>') ;;
  *) fail "maintainer without an address: $(field Maintainer)" ;;
esac
case "$(field Maintainer)" in *@localhost*) fail "maintainer on localhost" ;; esac
echo "$info" | grep -q '^ Description: ..*' || fail "no description"
# Computed from the program's libraries, with versions, plus the translations.
depends=$(field Depends)
for needed in 'libc6 (>= ' 'libqt6core6 (>= ' 'libqt6gui6 (>= ' 'libqt6widgets6 (>= ' \
              'libstdc++6 (>= ' 'libisal2 (>= ' 'qt6-translations-l10n'; do
  case "$depends" in
    *"$needed"*) ;;
    *) fail "Depends lacks $needed: $depends" ;;
  esac
done

files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expected="./usr/bin/listtrim
./usr/libexec/listtrim/listtrim-window
./usr/share/applications/listtrim.desktop
./usr/share/doc/listtrim/changelog.gz
./usr/share/doc/listtrim/copyright
./usr/share/icons/hicolor/scalable/apps/listtrim.svg
./usr/share/lintian/overrides/listtrim
./usr/share/man/man1/listtrim.1.gz"
[ "$files" = "$expected" ] || fail "package contents differ:
$files"
contents=$(dpkg-deb --contents "$deb")
for program in ./usr/bin/listtrim ./usr/libexec/listtrim/listtrim-window; do
  echo "$contents" | grep -q "^-rwxr-xr-x root/root .* $program\$" ||
    fail "$program not executable or not owned by root"
done
# Built with Debian's hardening flags: the stack protector in both programs
# (fortify, relro, bindnow and PIE are lintian's to check).
for program in usr/bin/listtrim usr/libexec/listtrim/listtrim-window; do
  dpkg-deb --fsys-tarfile "$deb" | tar -xO "./$program" >"$out/program"
  readelf --dyn-syms -W "$out/program" | grep -q ' __stack_chk_fail' ||
    fail "$program built without the stack protector"
done

# The licence: the Expat licence in Debian's machine-readable format, in the
# words of the project's LICENSE.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/listtrim/copyright)
[ "$(echo "$copyright" | head -1)" = \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "copyright is not in the machine-readable format"
for line in 'Files: *' 'Copyright: 2026 listtrim contributors' 'License: Expat'; do
  echo "$copyright" | grep -qxF "$line" || fail "copyright lacks: $line"
done
# The licence's own paragraph: its text indented, "." for an empty line.
licence=$(echo "$copyright" | awk 'p; /^License: Expat$/ && prev == "" { p = 1 } { prev = $0 }' |
          sed 's/^ //; s/^\.$//')
[ "$licence" = "$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")" ] ||
  fail "the licence in copyright differs from LICENSE"

# Debian's own checks, every tag shown: only what the package's overrides
# accept may remain, which lintian then does not show.
lintian --pedantic -I -E --tag-display-limit 0 --fail-on none "$deb" \
  >"$out/lintian.log" 2>"$out/lintian.err" || {
  cat "$out/lintian.err" >&2
  fail "lintian failed"
}
if grep -q '^[A-Z]: ' "$out/lintian.log"; then
  cat "$out/lintian.log" >&2
  fail "lintian found tags"
fi
echo "package: ok ($(basename "$deb"))"
