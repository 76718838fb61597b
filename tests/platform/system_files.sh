#!/usr/bin/env bash
# What Qt does not cover is asked of the system in files of their own, one
# for each system (<thing>_linux.cpp, <thing>_windows.cpp, and their
# headers), which CMake picks by the system's name. No other file of app/ or
# platform/ includes a system's header (every header of Qt and of the C++
# library is named without ".h") or tests a system's macro.
#
# Usage: system_files.sh SOURCE_FOLDER. Prints each line out of place and
# fails when there is one.
set -euo pipefail

top=${1:?usage: system_files.sh SOURCE_FOLDER}
faults=0
files=$(cd "$top" && find app platform \( -name '*.h' -o -name '*.cpp' \) | sort)
[[ -n $files ]] || { echo "system_files.sh: no sources under $top" >&2; exit 2; }

while read -r file; do
  [[ $file =~ _(linux|windows)\.(h|cpp)$ ]] && continue
  while IFS= read -r line; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<[^\>]+\.h\> ]] ||
       [[ $line =~ ^[[:space:]]*#[[:space:]]*(if|elif|ifdef|ifndef) &&
          $line =~ (Q_OS_|_WIN32|_WIN64|WIN32|_MSC_VER|__MINGW|__linux|__unix|__APPLE__|__GLIBC__|_POSIX) ]]; then
      echo "$file: $line"
      faults=$((faults + 1))
    fi
  done < "$top/$file"
done <<< "$files"

if ((faults > 0)); then
  echo "system_files.sh: $faults lines name a system outside its own files"
  exit 1
fi
echo "system_files.sh: $(wc -l <<< "$files") files of app/ and platform/ name no system outside its own"
