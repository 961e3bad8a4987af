#!/usr/bin/env bash
# The README's first command: from nothing, builds everything (scripts/build.sh, which
# prepares the machine first), then installs the client silently with
# `velmo_setup.exe /S` under Wine in a fresh prefix under build/demo/, and prints what
# was installed: files, registry values, shortcuts and the end of the installer's log.
# It runs the 32-bit installer (build/dist/, what ships) where this machine starts 32-bit
# Windows programs; otherwise the x86_64 build of the same installer (build/dist-x64/)
# under wine64, and says so. Exits with the installer's exit code.
# Honours VELMO_BUILD_DIR and VELMO_DIST_DIR.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/lib/arch-dirs.sh"
"$repo/scripts/build.sh"

demo_root=$repo/build/demo
rm -rf "$demo_root"/*/run
velmo_pick_runnable_arch "$demo_root" demo
setup_exe=$VELMO_DIST_DIR/velmo_setup.exe
[[ -f $setup_exe ]] || { echo "demo: $setup_exe was not built" >&2; exit 1; }
if [[ $VELMO_RUN_ARCH == i686 ]]; then
  echo "demo: running the 32-bit installer that ships: $setup_exe"
else
  echo "demo: running the x86_64 build of the installer (the 32-bit one cannot run here): $setup_exe"
fi
# The same throw-away Windows world as every test (own prefix, HOME and display), kept
# afterwards so the installed files can be looked at.
export VELMO_KEEP_TEST_WORK=1
"$repo/scripts/wine-test.sh" demo python3 "$repo/scripts/demo_report.py" "$setup_exe"
