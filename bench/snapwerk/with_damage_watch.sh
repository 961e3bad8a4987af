#!/usr/bin/env bash
# Runs a command while damage_watch logs the X screen's large changes into
# $VELMO_TEST_WORK/damage.log (the command finds the path in BENCH_DAMAGE_LOG).
# Usage: with_damage_watch.sh <damage_watch> <command> [args...]
set -uo pipefail
watch=${1:?damage_watch}; shift
export BENCH_DAMAGE_LOG=$VELMO_TEST_WORK/damage.log
"$watch" "$BENCH_DAMAGE_LOG" &
watcher=$!
trap 'kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null' EXIT
for _ in $(seq 100); do grep -qx ready "$BENCH_DAMAGE_LOG" 2>/dev/null && break; sleep 0.1; done
grep -qx ready "$BENCH_DAMAGE_LOG" || { echo "with_damage_watch: the watcher did not start" >&2; exit 1; }
"$@"
