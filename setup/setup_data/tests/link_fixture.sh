#!/usr/bin/env bash
# Makes the link fixture in the test's Wine prefix, then runs a test program's link tests
# with the fixture's folder in LINK_FIXTURE:
#   C:\links\install\velmo\  an installation holding velmo.exe, sub\file.txt and
#                            dirlink -> C:\links\outside
#   C:\links\linked_install  a link -> C:\links\outside
#   C:\links\outside\        canary.txt, velmo.exe, inner\deep.txt
# Usage: link_fixture.sh <test program> <gtest filter>
set -euo pipefail
program=${1:?test program}
filter=${2:?gtest filter}
root=${WINEPREFIX:?run through wine-test.sh}/drive_c/links
mkdir -p "$root/install/velmo/sub" "$root/outside/inner"
echo canary > "$root/outside/canary.txt"
echo outside > "$root/outside/velmo.exe"
echo deep > "$root/outside/inner/deep.txt"
echo client > "$root/install/velmo/velmo.exe"
echo file > "$root/install/velmo/sub/file.txt"
ln -s ../../outside "$root/install/velmo/dirlink"
ln -s outside "$root/linked_install"
LINK_FIXTURE='C:\links' wine "$program" --gtest_filter="$filter"
# The outside folder must have survived whatever the program reported.
test -f "$root/outside/canary.txt" && test -f "$root/outside/inner/deep.txt"
