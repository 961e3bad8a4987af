#!/usr/bin/env bash
# Cross-builds the third-party libraries that are installed as CMake packages
# (glog, jsoncpp, tinyxml2, GoogleTest) into $DEPS/prefix-<arch>, static, for Windows on
# <arch> (i686: the deliverables; x86_64: the suite for machines without 32-bit support).
# zlib/minizip and the 7-Zip engine are compiled as part of our own CMake tree
# (cmake/deps/*.cmake) because we choose their file lists.
# Usage: build-deps.sh <deps-dir> <i686|x86_64>. A library whose stamp exists is skipped.
set -euo pipefail
deps=$(realpath -m "${1:?deps dir}")
arch=${2:?target architecture (i686 or x86_64)}
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/toolchain-$arch-mingw32.cmake
[[ -f $toolchain ]] || { echo "build-deps: no toolchain for $arch" >&2; exit 1; }
prefix=$deps/prefix-$arch
mkdir -p "$prefix" "$deps/work/$arch"

build() {  # <name> <source dir> [cmake args...]
  local name=$1 src=$2; shift 2
  local stamp=$prefix/.built-$name
  [[ -f $stamp ]] && return 0
  local bdir=$deps/work/$arch/$name
  rm -rf "$bdir"
  cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$bdir.log" 2>&1 ||
    { tail -n 40 "$bdir.log"; exit 1; }
  cmake --build "$bdir" --target install >>"$bdir.log" 2>&1 ||
    { tail -n 40 "$bdir.log"; exit 1; }
  touch "$stamp"
  echo "built $name ($arch)"
}

build glog "$deps/src/glog" -DWITH_GFLAGS=OFF -DWITH_GTEST=OFF -DBUILD_TESTING=OFF -DWITH_UNWIND=OFF
build jsoncpp "$deps/src/jsoncpp" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF
build tinyxml2 "$deps/src/tinyxml2" -Dtinyxml2_BUILD_TESTING=OFF
build googletest /usr/src/googletest -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
