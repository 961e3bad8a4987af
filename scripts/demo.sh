#!/usr/bin/env bash
# The README's first command: from nothing, builds everything (scripts/build.sh, which
# prepares the machine first), then installs the client silently with
# `velmo_setup.exe /S` under Wine in a fresh prefix under build/demo/, and prints what
# was installed: files, registry values, shortcuts and the end of the installer's log.
# Exits with the installer's exit code. Honours VELMO_BUILD_DIR and VELMO_DIST_DIR.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/build.sh"
build=${VELMO_BUILD_DIR:-$repo/build/cmake}
dist=${VELMO_DIST_DIR:-$repo/build/dist}
setup_exe=$dist/velmo_setup.exe
[[ -f $setup_exe ]] || { echo "demo: $setup_exe was not built" >&2; exit 1; }

demo_root=$repo/build/demo
rm -rf "$demo_root/run"
mkdir -p "$demo_root"
# The same throw-away Windows world as every test (own prefix, HOME and display), kept
# afterwards so the installed files can be looked at.
export VELMO_TEST_ROOT=$demo_root VELMO_KEEP_TEST_WORK=1
export VELMO_SOURCE_DIR=$repo VELMO_BUILD_DIR=$build VELMO_DIST_DIR=$dist
export PYTHONPATH=$repo/tests/lib PYTHONDONTWRITEBYTECODE=1
"$repo/scripts/wine-test.sh" demo python3 "$repo/scripts/demo_report.py" "$setup_exe"
