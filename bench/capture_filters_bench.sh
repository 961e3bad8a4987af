#!/usr/bin/env bash
# Capture filters benchmark (figures printed, not a test): GaussianBlur (the whole call, with
# fresh work memory and with work memory kept between calls) and ApplyMosaic on a 3840 x 2160
# picture at blur levels 1, 2, 3, 5 and 10, one core, beside OpenCV's GaussianBlur at the same
# sigma and at the recursive filter's effective sigma, and a block-average mosaic (Debian's
# python3-opencv, installed here when missing); ours and OpenCV's calls alternate, round by
# round. With the peak memory of one rebuild. Runs the 32-bit build where it starts, else the
# x86_64 build (and says which).
# Usage: bench/capture_filters_bench.sh [runs]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/lib/arch-dirs.sh"
"$repo/scripts/build.sh" >/dev/null

# Debian's python3-opencv belongs to Debian's interpreter, whatever python3 is first on PATH.
debian_python=/usr/bin/python3
if ! "$debian_python" -c 'import cv2' 2>/dev/null; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "capture_filters_bench: python3-opencv is missing; run this once as root to install it" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q python3-opencv >/dev/null
fi

rm -rf "$repo/build/bench"/*/run
velmo_pick_runnable_arch "$repo/build/bench" capture_filters_bench
echo "capture_filters_bench: the $VELMO_RUN_ARCH build"
export BENCH_RUNS=${1:-9}
export BENCH_FILTERS_EXE=$VELMO_BUILD_DIR/bench/capture_filters/capture_filters_bench.exe
"$repo/scripts/wine-test.sh" capture_filters_bench "$debian_python" "$repo/bench/capture_filters/compare.py"
