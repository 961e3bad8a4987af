#!/usr/bin/env bash
# Capture filters benchmark (figures printed, not a test): GaussianBlur and ApplyMosaic on a
# 3840 x 2160 picture at blur levels 1, 5 and 10, one core, beside OpenCV's GaussianBlur at
# the same effective sigma and a block-average mosaic (Debian's python3-opencv, installed
# here when missing), with the peak memory of one rebuild.
# Usage: bench/capture_filters_bench.sh [runs]   (BENCH_ARCH: x86_64, the default, or i686)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/lib/arch-dirs.sh"
arch=${BENCH_ARCH:-x86_64}
build=$(velmo_build_dir "$arch")
if [[ ! -f $build/build.ninja ]]; then
  VELMO_ARCHS=$arch "$repo/scripts/build.sh" >/dev/null
fi
ninja -C "$build" capture_filters_bench >/dev/null

# Debian's python3-opencv belongs to Debian's interpreter, whatever python3 is first on PATH.
debian_python=/usr/bin/python3
if ! "$debian_python" -c 'import cv2' 2>/dev/null; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "capture_filters_bench: python3-opencv is missing; run this once as root to install it" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q python3-opencv >/dev/null
fi

export VELMO_TEST_ROOT=$repo/build/bench
rm -rf "$VELMO_TEST_ROOT/run"
export VELMO_SOURCE_DIR=$repo VELMO_BUILD_DIR=$build VELMO_ARCH=$arch
export VELMO_WINE_ARCH=$(velmo_wine_arch "$arch")
export PYTHONPATH=$repo/tests/lib PYTHONDONTWRITEBYTECODE=1
export BENCH_RUNS=${1:-9}
export BENCH_FILTERS_EXE=$build/bench/capture_filters/capture_filters_bench.exe
"$repo/scripts/wine-test.sh" capture_filters_bench "$debian_python" "$repo/bench/capture_filters/compare.py"
