#!/usr/bin/env bash
# Deep folder benchmark (figures printed, not a test): archives of 30, 60 and 120 nested
# folders, extracted through the installer's path (extract_tool unzip) and by 7-Zip's own
# 7zr.exe in the same Wine prefix; median of N runs each (default 5). Runs the 32-bit build
# where it starts, else the x86_64 build (and says which).
# Usage: bench/nested_folders_bench.sh [runs]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/bench/lib/prepare.sh"
velmo_prepare_bench nested_folders_bench
export BENCH_RUNS=${1:-5}
export BENCH_7ZR=$VELMO_BUILD_DIR/setup/sevenzip/7zr.exe
export BENCH_EXTRACT_TOOL=$VELMO_BUILD_DIR/setup/sevenzip/tests/extract_tool.exe
"$repo/scripts/wine-test.sh" nested_folders_bench python3 "$repo/bench/nested_folders_bench.py"
