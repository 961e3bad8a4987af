#!/usr/bin/env bash
# Prepares the machine (scripts/prepare.sh), configures and builds everything, for both
# targets of the same sources:
#   i686   -> build/cmake,     deliverables in build/dist/      (what ships: 32-bit)
#   x86_64 -> build/cmake-x64, its outputs in build/dist-x64/   (the suite for machines
#                                                                that run 64-bit code only)
# Honours VELMO_BUILD_DIR and VELMO_DIST_DIR (the i686 folders; the x86_64 ones get
# "-x64" appended), VELMO_ARCHS (default "i686 x86_64") and VELMO_JOBS (parallel jobs,
# default: the number of processors).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/lib/arch-dirs.sh"
"$repo/scripts/prepare.sh"
deps=${VELMO_DEPS_DIR:-$repo/build/deps}
npm_dir=${VELMO_NPM_DIR:-$repo/build/npm}
for arch in $VELMO_ARCHS; do
  build=$(velmo_build_dir "$arch")
  cmake -S "$repo" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$arch-mingw32.cmake" \
    -DVELMO_DEPS_DIR="$deps" -DVELMO_NPM_DIR="$npm_dir" -DVELMO_DIST_DIR="$(velmo_dist_dir "$arch")" \
    ${VELMO_CMAKE_ARGS:-} >/dev/null
  echo "building $arch in $build"
  cmake --build "$build" -j "${VELMO_JOBS:-$(nproc)}"
done
