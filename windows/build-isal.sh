#!/usr/bin/env bash
# Builds ISA-L's inflate for 64-bit Windows from Debian's own isal source,
# once: a static library (igzip and the check sums it needs, in C and
# nasm), which the programs link in. The result goes to a cache folder
# outside the repository and is used again as long as ISA-L's version, the
# compiler, the assembler and the options below stay the same. Takes a few
# seconds.
#
# Prints the folder ISA-L for Windows is installed in on its last line:
# include/isa-l/, lib/libisal.a and LICENSE (which goes with the programs).
# LISTTRIM_CACHE names the cache folder (default ~/.cache/listtrim).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# The same version as the Linux build's libisal-dev.
version=$(dpkg-query -W -f='${Version}' libisal-dev)
# ISA-L's own make file for mingw-w64, with nasm (Debian's default for it is
# yasm), the POSIX thread model's compiler as for the programs, and of its
# parts only igzip (which brings the check sums it needs).
options=(
  -f Makefile.unx
  arch=mingw
  AS=nasm
  CC=x86_64-w64-mingw32-gcc-posix
  AR=x86_64-w64-mingw32-ar
  units=igzip
)
compiler=$(x86_64-w64-mingw32-gcc-posix --version | head -n 1)
assembler=$(nasm -v)
# shellcheck source=windows/from-debian.sh
. "$top/windows/from-debian.sh"
cached_build isal "$version" "$compiler" "$assembler" "${options[@]}"

debian_source "isal=$version" "$work"
if ! make -C "$work/source" "${options[@]}" -j"$(nproc)" lib > "$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  exit 1
fi

rm -rf "$prefix"
mkdir -p "$prefix/include/isa-l" "$prefix/lib"
cp "$work/source/bin/isa-l.a" "$prefix/lib/libisal.a"
cp "$work/source/include/igzip_lib.h" "$prefix/include/isa-l/"
cp "$work/source/LICENSE" "$prefix/LICENSE"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
