#!/usr/bin/env bash
# Builds everything, then runs every test (unit tests, black-box tests of the programs
# and JavaScript tests of the addons), each under Wine in a throw-away prefix.
# Extra arguments go to ctest, e.g. scripts/test.sh -L unit or -R setup_data.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/build.sh"
build=${VELMO_BUILD_DIR:-$repo/build/cmake}
cd "$build"
rm -rf test-root/run test-root/artifacts
ctest --output-on-failure -j "$(nproc)" "$@"
echo "test artefacts (screenshots, logs): $build/test-root/artifacts"
