#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source, once: the
# result goes to a cache folder outside the repository and is used again as
# long as Qt's version and the options below stay the same. The host's Qt
# (qt6-base-dev, the same version) provides moc, rcc and uic.
#
# Prints the folder Qt for Windows is installed in on its last line.
# LISTTRIM_CACHE names the cache folder (default ~/.cache/listtrim).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$top/cmake/mingw-w64-x86_64.cmake

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
# Only what listtrim uses: Core, Gui, Widgets and Test. Debian's source
# lacks the tablet library (wintab); OpenGL stays on, as the Windows platform
# plugin loads it at run time.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
)
compiler=$(x86_64-w64-mingw32-g++-posix --version | head -n 1)
# shellcheck source=windows/from-debian.sh
. "$top/windows/from-debian.sh"
cached_build qt "$version" "$compiler" "${options[@]}"

mkdir -p "$work"
cd "$work"
debian_source "qt6-base=$version" "$work"

cmake -S source -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${options[@]}" > configure.log
cmake --build build --parallel "$(nproc)"
cmake --install build > install.log
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
