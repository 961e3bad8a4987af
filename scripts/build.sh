#!/usr/bin/env bash
# Prepares the machine (scripts/prepare.sh), configures and builds everything.
# The deliverables land in build/dist/. Honours VELMO_BUILD_DIR (default build/cmake).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/prepare.sh"
build=${VELMO_BUILD_DIR:-$repo/build/cmake}
deps=${VELMO_DEPS_DIR:-$repo/build/deps}
npm_dir=${VELMO_NPM_DIR:-$repo/build/npm}
dist=${VELMO_DIST_DIR:-$repo/build/dist}
cmake -S "$repo" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-i686-mingw32.cmake" \
  -DVELMO_DEPS_DIR="$deps" -DVELMO_NPM_DIR="$npm_dir" -DVELMO_DIST_DIR="$dist" \
  ${VELMO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
