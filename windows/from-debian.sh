# shellcheck shell=bash
# What windows/build-qt.sh and windows/build-isal.sh share, sourced by both:
# the cache folder of a build, and Debian's source of what it builds.

# Sets `prefix` (where NAME for Windows is installed: NAME-windows-KEY in the
# cache folder, LISTTRIM_CACHE or ~/.cache/listtrim) and `work` (where it is
# built), KEY made of the lines given: the version, the tools and the
# options. Where that build is complete, prints its folder and ends the
# script.
cached_build() {
  local name=$1 key cache
  shift
  key=$(printf '%s\n' "$@" | sha256sum | cut -c1-12)
  cache=${LISTTRIM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/listtrim}
  # Both for the script that sources this.
  # shellcheck disable=SC2034
  prefix=$cache/$name-windows-$key work=$cache/$name-windows-build-$key
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
}

# Fetches Debian's source package NAME=VERSION and unpacks it as
# FOLDER/source, through an apt configuration of its own in FOLDER/apt: the
# system's sources stay as they are. Does nothing where FOLDER/source is
# there already.
debian_source() {
  local package=$1 folder=$2 f
  [ -d "$folder/source" ] && return 0
  mkdir -p "$folder/apt/lists/partial" "$folder/apt/archives/partial" "$folder/apt/parts"
  # The deb-src twin of each deb source the system has.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types: *deb$/Types: deb-src/' "$f"
    echo
  done > "$folder/apt/parts/debian.sources"
  local aptopts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$folder/apt/parts"
                 -o Dir::State::Lists="$folder/apt/lists"
                 -o Dir::Cache::Archives="$folder/apt/archives" -o APT::Sandbox::User=root)
  apt-get "${aptopts[@]}" update -qq
  rm -rf "$folder/fetch" && mkdir "$folder/fetch"
  (cd "$folder/fetch" && apt-get "${aptopts[@]}" source -qq "$package")
  # The one folder dpkg-source unpacked.
  mv "$(find "$folder/fetch" -mindepth 1 -maxdepth 1 -type d)" "$folder/source"
  rm -rf "$folder/fetch"
}
