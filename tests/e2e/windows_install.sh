#!/usr/bin/env bash
# The Windows installer under wine, silent: installs listtrim into a folder
# of its own with a start-menu entry, "Öffnen mit" for .csv and an entry among
# the installed programs; the installed console program runs; the uninstaller
# takes all of it away again and leaves nothing behind.
# Usage: windows_install.sh SETUP_EXE
#   (WINE names the command that runs a Windows program, by default wine)
set -euo pipefail
export LC_ALL=C.UTF-8
wine=${WINE:-wine}
setup=$1
folder='C:\listtrim-Test'
unix_folder=$("$wine" winepath -u "$folder")
menu_entry="$("$wine" winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')/Listen kürzen.lnk"
rm -rf "$unix_folder"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A registry key, or the absence of one.
key_exists() { "$wine" reg query "$1" > /dev/null 2>&1; }
keys=('HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\listtrim'
      'HKLM\Software\Classes\listtrim.csv\shell\open\command'
      'HKLM\Software\Classes\Applications\listtrim.exe\shell\open\command')

"$wine" "$setup" /S "/D=$folder" || fail "the installer failed"
for file in listtrim.exe listtrim.com Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
            platforms/qwindows.dll styles/qwindowsvistastyle.dll libstdc++-6.dll \
            libgcc_s_seh-1.dll libwinpthread-1.dll qt.conf README.md LICENSE.txt uninstall.exe; do
  [ -f "$unix_folder/$file" ] || fail "$file was not installed"
done
[ -f "$menu_entry" ] || fail "no start-menu entry"
for key in "${keys[@]}"; do key_exists "$key" || fail "no registry key $key"; done
"$wine" reg query 'HKLM\Software\Classes\listtrim.csv\shell\open\command' |
  grep -qF "\"$folder\\listtrim.exe\" \"%1\"" || fail "\"Öffnen mit\" starts another program"
"$wine" reg query 'HKLM\Software\Classes\.csv\OpenWithProgids' | grep -q listtrim.csv ||
  fail ".csv files do not offer listtrim"
version=$("$wine" "$unix_folder/listtrim.com" --version | tr -d '\r')
[[ "$version" == "listtrim "* ]] || fail "the installed program says \"$version\""

# The uninstaller copies itself away and ends at once; its copy removes the
# folder.
"$wine" "$unix_folder/uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 150); do
  [ -e "$unix_folder" ] || break
  sleep 0.2
done
[ ! -e "$unix_folder" ] || fail "the uninstaller left $(cd "$unix_folder" && find . -type f)"
[ ! -e "$menu_entry" ] || fail "the start-menu entry stayed"
for key in "${keys[@]}"; do ! key_exists "$key" || fail "the registry key $key stayed"; done
echo "installer: installs and uninstalls silently, leaving nothing behind"
