#!/usr/bin/env bash
# Makes the link fixture in the test's Wine prefix, then runs a test program's link tests
# with the fixture's folder in LINK_FIXTURE:
#   C:\links\install\velmo\  an installation holding velmo.exe, sub\file.txt and
#                            dirlink -> C:\links\outside
#   C:\links\linked_install  a link -> C:\links\outside
#   C:\links\outside\        canary.txt, velmo.exe, inner\deep.txt
#   the user's Desktop         a link -> C:\links\moved_desktop\ (Pelaro.lnk, keep.txt,
#                              sub\deep.txt), a Desktop moved as Wine itself moves it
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
user=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n 1)
desktop=$WINEPREFIX/drive_c/users/$user/Desktop
mkdir -p "$root/moved_desktop/sub"
echo shortcut > "$root/moved_desktop/Pelaro.lnk"
echo keep > "$root/moved_desktop/keep.txt"
echo deep > "$root/moved_desktop/sub/deep.txt"
rm -rf "$desktop"
ln -s ../../links/moved_desktop "$desktop"
LINK_FIXTURE='C:\links' wine "$program" --gtest_filter="$filter"
# The outside folder must have survived whatever the program reported.
test -f "$root/outside/canary.txt" && test -f "$root/outside/inner/deep.txt"
test -f "$root/moved_desktop/keep.txt" && test -f "$root/moved_desktop/sub/deep.txt"
