#!/usr/bin/env bash
# Finds out whether this machine runs Windows programs of one kind under Wine, by running
# one: cmd.exe in a fresh world of that kind (scripts/wine-test.sh; its template is kept
# in <test root> for the suite's tests). Prints "yes", or why not, on one line;
# exits 0 when it runs.
# Usage: probe-wine.sh <test root> <win32|win64>
set -uo pipefail
root=${1:?test root}; kind=${2:?win32 or win64}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
VELMO_TEST_ROOT=$root VELMO_WINE_ARCH=$kind \
  "$here/wine-test.sh" "probe-$kind" sh -c 'wine cmd.exe /c echo velmo-probe-ok' >"$out" 2>&1
if grep -q velmo-probe-ok "$out"; then
  echo yes
  exit 0
fi
why=$(grep -v '^\s*$' "$out" | tail -n 1)
# The kernel says so when it was started without IA-32 emulation.
ia32=$(dmesg 2>/dev/null | grep -i -m1 'ia-32 emulation' | sed 's/^\[[^]]*\] *//')
echo "${why:-no output from cmd.exe}${ia32:+ (kernel: $ia32)}"
exit 1
