#!/usr/bin/env bash
# Makes the link fixture in the test's Wine prefix, then runs the link tests:
#   C:\sdlinks\install\velmo\  an installation holding velmo.exe, sub\file.txt and
#                              dirlink -> C:\sdlinks\outside
#   C:\sdlinks\linked_install  a link -> C:\sdlinks\outside
#   C:\sdlinks\outside\        canary.txt, velmo.exe, inner\deep.txt
# Usage: link_fixture.sh <test program>
set -euo pipefail
program=${1:?test program}
root=${WINEPREFIX:?run through wine-test.sh}/drive_c/sdlinks
mkdir -p "$root/install/velmo/sub" "$root/outside/inner"
echo canary > "$root/outside/canary.txt"
echo outside > "$root/outside/velmo.exe"
echo deep > "$root/outside/inner/deep.txt"
echo client > "$root/install/velmo/velmo.exe"
echo file > "$root/install/velmo/sub/file.txt"
ln -s ../../outside "$root/install/velmo/dirlink"
ln -s outside "$root/linked_install"
SETUP_DATA_LINK_FIXTURE='C:\sdlinks' wine "$program" --gtest_filter='LinkTest.*'
# The outside folder must have survived whatever the program reported.
test -f "$root/outside/canary.txt" && test -f "$root/outside/inner/deep.txt"
