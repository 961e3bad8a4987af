#!/usr/bin/env bash
# Screen-capture benchmark (figures printed, not a test): from startCapture to the frozen
# screen on the X screen (watched through the X DAMAGE extension) beside a plain GDI floor
# program doing the same, what a repaint covers while a selection is dragged, and the send
# of a full-screen selection, on Xvfb screens of 1280 x 1024 and 3840 x 2160 (wine-test.sh's
# VELMO_XVFB_SCREEN). Runs the 32-bit build where it starts, else the x86_64 build (and
# says which).
# Usage: bench/snapwerk_bench.sh   (BENCH_RUNS, default 5; BENCH_SCREENS, default
# "1280x1024 3840x2160"). On as many cores as CI has: taskset -c 0,1 bench/snapwerk_bench.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/bench/lib/prepare.sh"
velmo_prepare_bench snapwerk_bench
build=$VELMO_BUILD_DIR
tests=$build/src/snapwerk_win/tests
# The watcher is a Linux program: built here with the host's compiler.
watch=$repo/build/bench/damage_watch
cc -O2 -Wall -o "$watch" "$repo/bench/snapwerk/damage_watch.c" -lXdamage -lX11
for screen in ${BENCH_SCREENS:-1280x1024 3840x2160}; do
  VELMO_XVFB_SCREEN=${screen}x24 "$repo/scripts/wine-test.sh" "snapwerk_bench_$screen" \
    bash "$repo/bench/snapwerk/with_damage_watch.sh" "$watch" \
    python3 "$repo/tests/lib/run_js_test.py" "snapwerk_bench_$screen" "$repo/bench/snapwerk/capture_bench.js" \
    "$VELMO_DIST_DIR/snapwerk.node" "$tests/capture_probe.node" "$tests/screen_pattern.exe" \
    "$build/bench/snapwerk/frozen_floor.exe" "$repo/src/snapwerk_win/tests/testkit.js"
done
