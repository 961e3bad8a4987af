#!/usr/bin/env bash
# The README's first command: from nothing, builds everything (scripts/build.sh, which
# prepares the machine first), then installs the client silently with
# `velmo_setup.exe /S` under Wine in a fresh prefix under build/demo/, and prints what
# was installed: files, registry values, shortcuts and the end of the installer's log.
# It runs the 32-bit installer (build/dist/, what ships): natively where this machine starts
# 32-bit Windows programs, else under the i386 emulator (scripts/emulate-i386.sh); where
# neither works, the x86_64 build of the same installer (build/dist-x64/) under wine64. It
# says which. Exits with the installer's exit code.
# Honours VELMO_BUILD_DIR and VELMO_DIST_DIR.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/lib/arch-dirs.sh"
"$repo/scripts/build.sh"

demo_root=$repo/build/demo
rm -rf "$demo_root"/*/run
velmo_pick_runnable_arch "$demo_root" demo emulated-ok
setup_exe=$VELMO_DIST_DIR/velmo_setup.exe
[[ -f $setup_exe ]] || { echo "demo: $setup_exe was not built" >&2; exit 1; }
if [[ $VELMO_RUN_ARCH == i686 && $VELMO_RUN_EMULATED == 1 ]]; then
  echo "demo: running the 32-bit installer that ships, under the i386 emulator (32-bit programs do not start natively here): $setup_exe"
elif [[ $VELMO_RUN_ARCH == i686 ]]; then
  echo "demo: running the 32-bit installer that ships: $setup_exe"
else
  echo "demo: running the x86_64 build of the installer (the 32-bit one cannot run here): $setup_exe"
fi
# The same throw-away Windows world as every test (own prefix, HOME and display), kept
# afterwards so the installed files can be looked at.
export VELMO_KEEP_TEST_WORK=1
"${VELMO_RUN_PREFIX[@]}" "$repo/scripts/wine-test.sh" demo python3 "$repo/scripts/demo_report.py" "$setup_exe"
