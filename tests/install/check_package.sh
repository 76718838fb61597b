#!/bin/sh
# Builds the Debian package as `make package` does, into a temporary folder,
# and checks its control data and its contents with dpkg-deb.
# Usage: check_package.sh CPACK BUILD_DIR
set -eu
cpack=$1
build=$2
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
              'libstdc++6 (>= ' 'qt6-translations-l10n'; do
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
./usr/share/man/man1/listtrim.1.gz"
[ "$files" = "$expected" ] || fail "package contents differ:
$files"
contents=$(dpkg-deb --contents "$deb")
for program in ./usr/bin/listtrim ./usr/libexec/listtrim/listtrim-window; do
  echo "$contents" | grep -q "^-rwxr-xr-x root/root .* $program\$" ||
    fail "$program not executable or not owned by root"
done
# Debian's own checks: no errors.
lintian --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || true
if grep -q '^E: ' "$out/lintian.log"; then
  cat "$out/lintian.log" >&2
  fail "lintian found errors"
fi
echo "package: ok ($(basename "$deb"))"
