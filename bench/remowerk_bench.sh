#!/usr/bin/env bash
# remowerk event bridge benchmark (figures printed, not a test): events per second
# delivered to JavaScript and the latency from the vendor's callback to the JavaScript
# callback (median, 99th percentile), for 1 and 8 vendor threads, in the Windows node.exe
# run as velmo.exe under Wine with the stand-in slsdk.dll. Runs the 32-bit build where it
# starts, else the x86_64 build (and says which).
# Usage: bench/remowerk_bench.sh   (BENCH_EVENTS, BENCH_PACED_RATE, BENCH_PACED_EVENTS)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/bench/lib/prepare.sh"
velmo_prepare_bench remowerk_bench
build=$VELMO_BUILD_DIR
"$repo/scripts/wine-test.sh" remowerk_bench python3 "$repo/tests/lib/run_js_test.py" \
  remowerk_bench "$repo/bench/remowerk/events_bench.js" \
  "$build/src/remowerk/remowerk.node" "$build/vendor_stub/slsdk.dll" \
  "$build/vendor_stub/probe/slsdk_probe.node"
