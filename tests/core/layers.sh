#!/usr/bin/env bash
# The core's folders stack: a file includes the core's headers only from its
# own folder and from those below it, in this order from the bottom:
#   os  failure  list  read  save  steps
# Above os/ no file names the operating system: no header of a system's own
# (only the C++ library's, ISA-L's inflate and the CPU's SSE2 intrinsics) and no
# preprocessor test of a system's macro (the CPU's __SSE2__ is no system's).
# Within os/, the shared files include neither side (os/linux/, os/windows/),
# and neither side includes the other. Nothing in the core includes Qt.
#
# Usage: layers.sh CORE_FOLDER. Prints each include that breaks a rule and
# fails when there is one.
set -euo pipefail

core=${1:?usage: layers.sh CORE_FOLDER}
levels=(os failure list read save steps)

level_of() {
  local i
  for i in "${!levels[@]}"; do
    [[ ${levels[$i]} == "$1" ]] && { echo "$i"; return; }
  done
  echo -1
}

faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

files=$(cd "$core" && find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
[[ -n $files ]] || { echo "layers.sh: no sources under $core" >&2; exit 2; }

while read -r file; do
  folder=${file%%/*}
  level=$(level_of "$folder")
  if ((level < 0)); then
    fault "$file: in no folder of the core's stack"
    continue
  fi
  side=""
  [[ $file == os/linux/* ]] && side=linux
  [[ $file == os/windows/* ]] && side=windows
  while IFS= read -r line; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"core/([a-z_]+)/ ]]; then
      used=${BASH_REMATCH[1]}
      if (($(level_of "$used") > level)); then fault "$file: includes upward: $line"; fi
      if [[ $line =~ \"core/os/(linux|windows)/ && ${BASH_REMATCH[1]} != "$side" ]]; then
        fault "$file: includes a side of os/ that is not its own: $line"
      fi
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      if [[ $header == Q* ]]; then fault "$file: includes Qt: $line"; fi
      if [[ $folder != os && $header == *.h && $header != isa-l/igzip_lib.h && $header != emmintrin.h ]]; then
        fault "$file: includes a system's header above os/: $line"
      fi
    elif [[ $folder != os && $line =~ ^[[:space:]]*#[[:space:]]*(if|elif|ifdef|ifndef) ]]; then
      if [[ $line =~ (_WIN32|_WIN64|WIN32|_MSC_VER|__MINGW|__linux|__unix|__APPLE__|__GLIBC__|_POSIX|__FreeBSD__|__CYGWIN__) ]]; then
        fault "$file: tests a system's macro above os/: $line"
      fi
    fi
  done < "$core/$file"
done <<< "$files"

if ((faults > 0)); then
  echo "layers.sh: $faults includes or tests out of place"
  exit 1
fi
echo "layers.sh: $(wc -l <<< "$files") files of the core in their places"
