#!/usr/bin/env bash
# Extraction benchmark (figures printed, not a test): a payload of about 150 MB unpacked,
# made deterministically at bench time, extracted by `velmo_setup.exe /S` and by 7-Zip's
# own 7zr.exe (built from the same source with the same compiler and flags), on the same
# archive, in the same Wine prefix; median of N runs each (default 5), plus peak memory.
# Runs the 32-bit build where it starts, else the x86_64 build (and says which).
# Usage: bench/run.sh [runs]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/bench/lib/prepare.sh"
velmo_prepare_bench bench
build=$VELMO_BUILD_DIR dist=$VELMO_DIST_DIR
export BENCH_RUNS=${1:-5}
export BENCH_SETUP=$dist/velmo_setup.exe
export BENCH_7ZR=$build/setup/sevenzip/7zr.exe
export BENCH_EXTRACT_TOOL=$build/setup/sevenzip/tests/extract_tool.exe
export BENCH_PAYLOAD_TOOL=$build/setup/installer/silent/payload_tool.exe
"$repo/scripts/wine-test.sh" bench python3 "$repo/bench/extract_bench.py"
