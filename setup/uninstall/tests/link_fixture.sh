#!/usr/bin/env bash
# Makes the link fixture in the test's Wine prefix, then runs the link test:
#   C:\unlinks\install\velmo\  velmo.exe, sub\file.txt and dirlink -> C:\unlinks\outside
#   C:\unlinks\outside\        canary.txt, inner\deep.txt
# Usage: link_fixture.sh <test program>
set -euo pipefail
program=${1:?test program}
root=${WINEPREFIX:?run through wine-test.sh}/drive_c/unlinks
mkdir -p "$root/install/velmo/sub" "$root/outside/inner"
echo canary > "$root/outside/canary.txt"
echo deep > "$root/outside/inner/deep.txt"
echo client > "$root/install/velmo/velmo.exe"
echo file > "$root/install/velmo/sub/file.txt"
ln -s ../../outside "$root/install/velmo/dirlink"
UNINSTALL_LINK_FIXTURE='C:\unlinks' wine "$program" --gtest_filter='RemovalStepsTest.LinksInside*'
# The outside folder must have survived whatever the program reported.
test -f "$root/outside/canary.txt" && test -f "$root/outside/inner/deep.txt"
