#!/usr/bin/env bash
# Fetches Debian's source package NAME=VERSION and unpacks it as FOLDER/source,
# through an apt configuration of its own in FOLDER/apt: the system's sources
# stay as they are. Does nothing where FOLDER/source is there already.
#
# Usage: debian-source.sh NAME=VERSION FOLDER
set -euo pipefail
package=$1
work=$(mkdir -p "$2" && cd "$2" && pwd)
[ -d "$work/source" ] && exit 0

mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/parts"
# The deb-src twin of each deb source the system has.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types: *deb$/Types: deb-src/' "$f"
  echo
done > "$work/apt/parts/debian.sources"
aptopts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/parts"
         -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache::Archives="$work/apt/archives"
         -o APT::Sandbox::User=root)
apt-get "${aptopts[@]}" update -qq
rm -rf "$work/fetch" && mkdir "$work/fetch"
(cd "$work/fetch" && apt-get "${aptopts[@]}" source -qq "$package")
# The one folder dpkg-source unpacked.
mv "$(find "$work/fetch" -mindepth 1 -maxdepth 1 -type d)" "$work/source"
rm -rf "$work/fetch"
