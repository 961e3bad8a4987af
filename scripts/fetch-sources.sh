#!/usr/bin/env bash
# Fetches Debian's source packages of the C/C++ libraries that we cross-build with
# mingw, and unpacks each (with Debian's patches) into $DEPS/src/<name>.
# Usage: fetch-sources.sh <deps-dir>. Skips a package that is already unpacked.
set -euo pipefail
deps=${1:?deps dir}
mkdir -p "$deps/download" "$deps/src"

fetch() {  # <source package> <unpacked name>
  local pkg=$1 name=$2
  [[ -f $deps/src/$name/.unpacked ]] && return 0
  (
    cd "$deps/download"
    rm -f "$pkg"_*.dsc
    # The security suite's mirror does not always keep the orig tarball; fall back to the release.
    apt-get source --download-only "$pkg" >/dev/null 2>&1 ||
      apt-get source --download-only "$pkg/bookworm" >/dev/null
    local dsc; dsc=$(ls -1 "$pkg"_*.dsc | sort -V | tail -n 1)
    rm -rf "../src/$name.tmp"
    dpkg-source --no-check -x "$dsc" "../src/$name.tmp" >/dev/null
    rm -rf "../src/$name"
    mv "../src/$name.tmp" "../src/$name"
    rm -f ../src/*.tar.* 
    touch "../src/$name/.unpacked"
  )
  echo "fetched $pkg"
}

fetch 7zip 7zip
fetch google-glog glog
fetch libjsoncpp jsoncpp
fetch zlib zlib
fetch tinyxml2 tinyxml2
