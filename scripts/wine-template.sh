#!/usr/bin/env bash
# Creates (once) the Wine prefix that every test run starts from as a copy:
#  - the profile folders (Desktop, Documents, ...) are real folders, not links into $HOME;
#  - a program's unhandled fault ends it at once, with the fault's code, after winedbg has
#    printed its stacks to the program's standard error (no crash dialog, no message box);
#  - the UI fonts that the skin names map to a CJK font.
# Usage: wine-template.sh <template dir> (WINEARCH win32 or win64 from the environment,
# and "wine" on PATH the loader of that kind, as scripts/wine-test.sh arranges).
# Safe to call from parallel tests. A template made by another version of this script is
# made again.
set -euo pipefail
template=${1:?template dir}
arch=${WINEARCH:-win32}
mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9
version=$(sha1sum < "${BASH_SOURCE[0]}" | cut -d' ' -f1)
[[ -f $template/.ready && $(< "$template/.ready") == "$version" ]] && exit 0

rm -rf "$template" "$template.tmp"
export WINEPREFIX=$template.tmp WINEARCH=$arch WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
export HOME=$template.home
mkdir -p "$HOME"
wine wineboot -i >/dev/null 2>&1 || true
wineserver -w
# A loader that cannot run (no 32-bit support on the machine) leaves no system folder.
[[ -f $WINEPREFIX/drive_c/windows/system32/kernel32.dll ]] || { rm -rf "$WINEPREFIX" "$HOME"; exit 1; }

reg() { wine reg "$@" >/dev/null 2>&1; }
reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
# Auto=0 would ask in a message box whether to debug a program that has user32 loaded (any
# node.exe), and the box waits for ever: a test whose host faults at its end would stall
# until its limit.
reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f
for face in 'Microsoft YaHei' '微软雅黑' 'Tahoma' 'SimSun' '宋体' 'MS Shell Dlg' 'MS Shell Dlg 2'; do
  reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Micro Hei' /f
done
wineserver -w

# Profile folders that Wine linked into $HOME become plain folders of the prefix.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [[ -L $link ]]; then rm -f "$link"; mkdir -p "$link"; fi
done
rm -rf "$HOME"
echo "$version" > "$WINEPREFIX/.ready"
mv "$WINEPREFIX" "$template"
