#!/usr/bin/env bash
# The Windows installer under wine, silent, once for each row below: for the
# current user, the default, which needs no administrator (the installer and
# its uninstaller ask Windows for no rights, and everything goes under the
# user's folder and HKCU, nothing under HKLM, Program Files or ProgramData),
# and for all users with /ALLUSERS (Program Files and HKLM, nothing of the
# user's; wine gives every program administrator rights, so Windows'
# question for them is not seen here). Each installs the files, a start-menu
# entry, "Öffnen mit" for .csv, the entry among the installed programs
# ("Listen kürzen" with its size, version and publisher) and the folder on
# the PATH after the entries there before, so that "listtrim" typed in cmd
# runs the installed console program; a PATH too long for the installer to
# change safely stays as it was. The uninstaller then leaves the registry
# and the folders exactly as they were before, the PATH with its other
# entries included.
# Usage: windows_install.sh SETUP_EXE
#   (WINE names the command that runs a Windows program, by default wine)
set -euo pipefail
export LC_ALL=C.UTF-8
wine=${WINE:-wine}
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

unix_path() { "$wine" winepath -u "$1"; }
windows_path() { "$wine" winepath -w "$1"; }
variable() { "$wine" cmd /c "echo %$1%" | tr -d '\r'; }
# A value's type and text, as reg prints them, in the console's code page
# (437 in the C locale); "" names the key's default value. Nothing for a
# value that is not there.
registry_value() {
  local which=(/v "$2")
  [ -n "$2" ] || which=(/ve)
  { "$wine" reg query "$1" "${which[@]}" 2>/dev/null || true; } | iconv -f CP437 -t UTF-8 |
    tr -d '\r' | sed -n 's/^    .*    \(REG_[A-Z_]*\)    /\1 /p'
}
value() { registry_value "$@" | sed 's/^[^ ]* //'; }
type_of() { registry_value "$@" | sed 's/ .*//'; }

user_environment='HKCU\Environment'
machine_environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\listtrim'
local_app_data=$(variable LOCALAPPDATA)
user_profile=$(unix_path "$(variable USERPROFILE)")
machine_folders=("$(unix_path 'C:\Program Files')" "$(unix_path 'C:\Program Files (x86)')"
                 "$(unix_path 'C:\ProgramData')")

# A key as reg exports it, in UTF-8, without the metrics that wine keeps
# under Software\Wine\Temporary System Parameters whenever a window asks for
# them: those come and go with wine's own processes, not with an install.
export_key() {
  "$wine" reg export "$1" "$(windows_path "$work")\\$2.utf16" /y > /dev/null
  iconv -f UTF-16 -t UTF-8 "$work/$2.utf16" |
    awk '/^\[/ { skip = index($0, "\\Software\\Wine\\Temporary System Parameters") > 0 }
         !skip' > "$work/$2"
  rm -f "$work/$2.utf16"
}
# The registry and the folders an installation may touch: the user's part
# and the computer's. The user's Temp is left out: the uninstaller runs from
# a copy of itself there, which it cannot remove, on Windows as here.
snapshot() {
  export_key HKCU "$1-user.reg"
  export_key 'HKLM\Software' "$1-machine.reg"
  export_key "$machine_environment" "$1-machine-environment.reg"
  find "$user_profile" -path "$user_profile/Temp" -prune -o -print | sort > "$work/$1-user.files"
  find "${machine_folders[@]}" -print | sort > "$work/$1-machine.files"
}
# Whether the part ("user" or "machine") is as it was in the other snapshot.
same() {
  local file
  for file in "$work/$1-$3"*; do
    cmp -s "$file" "$work/$2-$3${file#"$work/$1-$3"}" || return 1
  done
}
# What differs, for the failure's message.
differences() {
  local file
  for file in "$work/$1-"*.files; do diff "$file" "$work/$2-${file#"$work/$1-"}" >&2 || true; done
  for file in "$work/$1-"*.reg; do diff "$file" "$work/$2-${file#"$work/$1-"}" >&2 || true; done
}

cp "$setup" "$work/setup.exe"
# Neither the installer nor the uninstaller it writes asks for rights.
grep -aq 'requestedExecutionLevel level="asInvoker"' "$work/setup.exe" ||
  fail "the installer asks for administrator rights"

# The uninstaller copies itself away and ends at once; its copy removes the
# entries, then the files, the folder last.
uninstall() {
  "$wine" "$1/uninstall.exe" /S || return 1
  for _ in $(seq 150); do
    [ -e "$1" ] || break
    sleep 0.2
  done
}
# After a failure, what is installed is taken away again for the next run.
clean_up() {
  local root folder
  for root in HKCU HKLM; do
    folder=$(value "$root\\$uninstall_key" InstallLocation)
    [ -z "$folder" ] || uninstall "$(unix_path "$folder")" || true
  done
  "$wine" reg delete "$user_environment" /v PATH /f > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap clean_up EXIT

# A PATH longer than the installer can change without cutting it short.
long_path='C:\Werkzeuge'
for number in $(seq 60); do long_path+=";C:\\Werkzeuge\\Sammlung $number"; done

# name | for whom | /D= folder (empty: the default) | the user's PATH before
# (LONG: long_path) | the PATH of the install's mode after, <old> standing
# for it before and <dir> for the folder. (The rows come on descriptor 3,
# for wine's programs not to read them.)
while IFS='|' read -r -u 3 name mode folder user_path path_after; do
  [ -n "$name" ] || continue
  [ "$user_path" != LONG ] || user_path=$long_path
  "$wine" reg add "$user_environment" /v PATH /t REG_EXPAND_SZ /d "$user_path" /f > /dev/null
  arguments=(/S)
  if [ "$mode" = all ]; then
    arguments+=(/ALLUSERS)
    root=HKLM environment=$machine_environment other=user
    # The computer's list of installed programs is there before, as on every
    # Windows, though maybe empty, as a new wine prefix has it: it stays, where
    # the user's is made and taken away again. (Made through a key below it:
    # reg add gives a key it makes a value.)
    uninstall_list='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
    "$wine" reg add "$uninstall_list\\listtrim-test" /f > /dev/null
    "$wine" reg delete "$uninstall_list\\listtrim-test" /f > /dev/null
    menu='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
    default='C:\Program Files\listtrim'
  else
    root=HKCU environment=$user_environment other=machine
    menu="$(variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs"
    default="$local_app_data\\Programs\\listtrim"
  fi
  [ -n "$folder" ] && arguments+=("/D=$folder")
  folder=${folder:-$default}
  unix_folder=$(unix_path "$folder")
  path_before=$(value "$environment" PATH)

  snapshot before
  # As typed in cmd: /D= takes the rest of the line, blanks included, and
  # no quotes.
  "$wine" cmd /c "$(windows_path "$work/setup.exe") ${arguments[*]}" ||
    fail "$name: the installer failed"
  snapshot installed
  same before installed "$other" || {
    differences before installed
    fail "$name: the installation touched the $other's part of the registry or folders"
  }
  for file in listtrim.exe listtrim.com Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
              platforms/qwindows.dll styles/qwindowsvistastyle.dll libstdc++-6.dll \
              libgcc_s_seh-1.dll libwinpthread-1.dll qt.conf LIESMICH.txt LICENSE.txt \
              LICENSE-ISA-L.txt uninstall.exe; do
    [ -f "$unix_folder/$file" ] || fail "$name: $file was not installed in $folder"
  done
  [ ! -e "$unix_folder/README.md" ] || fail "$name: the developers' README was installed"
  # The guide as Notepad reads it: UTF-8 known by its byte order mark, CR LF.
  [ "$(head -c 3 "$unix_folder/LIESMICH.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "$name: the guide has no byte order mark"
  ! grep -qv $'\r$' "$unix_folder/LIESMICH.txt" || fail "$name: a line of the guide lacks its CR"
  grep -aq 'requestedExecutionLevel level="asInvoker"' "$unix_folder/uninstall.exe" ||
    fail "$name: the uninstaller asks for administrator rights"
  [ -f "$(unix_path "$menu")/Listen kürzen.lnk" ] || fail "$name: no start-menu entry in $menu"

  entry="$root\\$uninstall_key"
  [ "$(value "$entry" DisplayName)" = "Listen kürzen" ] ||
    fail "$name: the installed programs show \"$(value "$entry" DisplayName)\""
  [ "$(value "$entry" DisplayVersion)" = "$("$wine" "$unix_folder/listtrim.com" --version |
                                            tr -d '\r' | sed 's/^listtrim //')" ] ||
    fail "$name: the installed programs show version \"$(value "$entry" DisplayVersion)\""
  [ -n "$(value "$entry" Publisher)" ] || fail "$name: no publisher"
  [ "$(value "$entry" InstallLocation)" = "$folder" ] ||
    fail "$name: the entry names another folder"
  # The size in KiB of what was installed, within a percent.
  size=$(($(value "$entry" EstimatedSize)))
  bytes=$(find "$unix_folder" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum }')
  if [ $((size * 1024 * 100)) -lt $((bytes * 99)) ] ||
     [ $((size * 1024 * 100)) -gt $((bytes * 101)) ]; then
    fail "$name: the installed programs give $size KiB for $bytes bytes"
  fi
  [ "$(value "$root\\Software\\Classes\\listtrim.csv\\shell\\open\\command" "")" = \
    "\"$folder\\listtrim.exe\" \"%1\"" ] || fail "$name: \"Öffnen mit\" starts another program"
  "$wine" reg query "$root\\Software\\Classes\\.csv\\OpenWithProgids" /v listtrim.csv \
    > /dev/null 2>&1 || fail "$name: .csv files do not offer listtrim"

  # The folder after the entries there before, and "listtrim" found in cmd.
  path_after=${path_after//<old>/$path_before}
  path_after=${path_after//<dir>/$folder}
  [ "$(value "$environment" PATH)" = "$path_after" ] ||
    fail "$name: PATH is \"$(value "$environment" PATH)\", not \"$path_after\""
  [ "$(type_of "$environment" PATH)" = REG_EXPAND_SZ ] || fail "$name: PATH lost its type"
  if [ "$path_after" != "$path_before" ]; then
    [ "$(cd "$work" && "$wine" cmd /c 'listtrim --version' | tr -d '\r')" = \
      "$("$wine" "$unix_folder/listtrim.com" --version | tr -d '\r')" ] ||
      fail "$name: \"listtrim\" in cmd does not run the installed program"
  fi

  uninstall "$unix_folder" || fail "$name: the uninstaller failed"
  left=yes
  for _ in $(seq 5); do
    snapshot uninstalled
    if same before uninstalled user && same before uninstalled machine; then
      left=
      break
    fi
    sleep 1
  done
  if [ -n "$left" ]; then
    differences before uninstalled
    fail "$name: the uninstaller left something behind"
  fi
done 3<<'ROWS'
for the current user|user||C:\Werkzeuge;%USERPROFILE%\bin|<old>;<dir>
for the current user, elsewhere, after a PATH ending in ;|user|C:\listtrim Test ä|C:\Werkzeuge;|<old><dir>;
for the current user, with a PATH too long to change|user||LONG|<old>
for all users|all||C:\Werkzeuge|<old>;<dir>
ROWS
echo "installer: installs for the current user without rights, for all users with /ALLUSERS," \
  "and uninstalls, leaving nothing behind"
