#!/usr/bin/env bash
# Packs the Windows build into the two downloads: a zip to unpack anywhere
# and an installer made with NSIS. Both hold the same folder: listtrim.exe
# (the window), listtrim.com (its console twin), the Qt libraries and the
# two plugins the window needs (the Windows platform and its style), the
# runtime libraries of mingw-w64 that these need, qt.conf, the user guide
# LIESMICH.txt, LICENSE.txt and the licence of ISA-L, which the programs link
# in, as LICENSE-ISA-L.txt. Qt's German texts are built into listtrim.exe.
#
# Usage: pack.sh BUILD QT VERSION OUT ISAL
#   BUILD    the Windows build folder (listtrim.exe and listtrim.com in it)
#   QT       Qt for Windows, as windows/build-qt.sh prints it
#   VERSION  the program's version
#   OUT      where listtrim-VERSION-windows-x64.zip and listtrim-VERSION-setup.exe go
#   ISAL     ISA-L for Windows, as windows/build-isal.sh prints it
# $INSTDIR in single quotes is NSIS's, for the installer to expand.
# shellcheck disable=SC2016,SC1003
set -euo pipefail
build=$(cd "$1" && pwd)
qt=$2
version=$3
mkdir -p "$4"
out=$(cd "$4" && pwd)
isal=$5
top=$(cd "$(dirname "$0")/.." && pwd)

objdump=x86_64-w64-mingw32-objdump
# Where the libraries a program names are looked for; any other is one of
# Windows' own.
library_folders=("$qt/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
                 /usr/x86_64-w64-mingw32/lib /usr/x86_64-w64-mingw32/bin)

name=listtrim-$version
stage=$out/$name
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles"
cp "$build/listtrim.exe" "$build/listtrim.com" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# Every library the programs and plugins name, and those these name, in turn.
find_library() {
  local folder found
  for folder in "${library_folders[@]}"; do
    # Windows does not tell upper from lower case in file names.
    found=$(find "$folder" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
  done
  return 1
}
queue=("$stage/listtrim.exe" "$stage/listtrim.com" "$stage/platforms/qwindows.dll"
       "$stage/styles/qwindowsvistastyle.dll")
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r library; do
    [ -e "$stage/$library" ] && continue
    source=$(find_library "$library") || continue
    cp "$source" "$stage/$library"
    queue+=("$stage/$library")
  done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

# Without the symbols that only a debugger reads: the runtime libraries of
# mingw-w64 come with them.
find "$stage" \( -name '*.dll' -o -name '*.exe' -o -name '*.com' \) \
  -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Qt takes its folders from here rather than from where it was built: the
# plugins beside the programs, nothing from outside this folder.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\n' > "$stage/qt.conf"
# Text files as Notepad reads them: CR LF, and the guide in UTF-8 with a byte
# order mark, so that its umlauts show whatever the system's code page.
{ printf '\357\273\277'; sed 's/$/\r/' "$top/windows/LIESMICH.txt"; } > "$stage/LIESMICH.txt"
sed 's/$/\r/' "$top/LICENSE" > "$stage/LICENSE.txt"
sed 's/$/\r/' "$isal/LICENSE" > "$stage/LICENSE-ISA-L.txt"

# The same time on every file, so that the same build packs the same zip.
find "$stage" -exec touch -h -d "@${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || echo 0)}" {} +

zip=$out/$name-windows-x64.zip
rm -f "$zip"
(cd "$out" && find "$name" -print | LC_ALL=C sort | zip -q -X -9 "$zip" -@)

# The installer installs the same files and removes exactly them again.
files=$out/$name-files.nsh
{
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r file; do
    file=${file#./}
    folder=$(dirname "$file")
    if [ "$folder" = . ]; then target='$INSTDIR'; else target="\$INSTDIR\\$folder"; fi
    printf 'SetOutPath "%s"\nFile "%s"\n' "$target" "$stage/$file"
  done
  echo 'SetOutPath "$INSTDIR"'
} > "$files"
removed=$out/$name-removed.nsh
{
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r file; do
    printf 'Delete "$INSTDIR\\%s"\n' "${file#./}" | tr / '\\'
  done
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r folder; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${folder#./}" | tr / '\\'
  done
} > "$removed"

setup=$out/$name-setup.exe
makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$files" -DREMOVED="$removed" \
  -DOUTFILE="$setup" -DICON="$build/app/icon/listtrim.ico" -DLICENSE="$stage/LICENSE.txt" \
  "$top/windows/listtrim.nsi"
rm -f "$files" "$removed"

echo "$zip: $(stat -c %s "$zip") bytes"
echo "$setup: $(stat -c %s "$setup") bytes"
