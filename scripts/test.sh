#!/usr/bin/env bash
# Builds everything (scripts/build.sh), then runs every test (unit tests, black-box tests of
# the programs and JavaScript tests of the addons), each under Wine in a throw-away world.
# Two suites of the same tests:
#   x86_64 - the x86_64 build under wine64: runs on every machine;
#   i686   - the 32-bit build (what ships) under Debian's wine: runs where a 32-bit
#            Windows program actually starts (found out by starting one).
# A suite that runs and fails fails the whole run (a failed test runs once more first, and
# is named). The last lines say which suites ran,
# and why one did not. Extra arguments go to ctest (-L unit, -R <name>).
# VELMO_ARCHS limits the suites (e.g. VELMO_ARCHS=x86_64); VELMO_REQUIRE_I686=1 fails the
# run when the i686 suite cannot run. VELMO_JOBS sets how many build jobs and tests run at once.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/lib/arch-dirs.sh"
"$repo/scripts/build.sh" || exit 1

summary=()
failed=0
for arch in i686 x86_64; do
  if [[ " $VELMO_ARCHS " != *" $arch "* ]]; then
    summary+=("$arch suite: not run (VELMO_ARCHS=\"$VELMO_ARCHS\")")
    continue
  fi
  build=$(velmo_build_dir "$arch")
  kind=$(velmo_wine_arch "$arch")
  rm -rf "$build/test-root/run" "$build/test-root/artifacts" "$build/Testing/Temporary/LastTestsFailed.log"
  if ! why=$("$repo/scripts/probe-wine.sh" "$build/test-root" "$kind"); then
    summary+=("$arch suite: not run: this machine cannot start a $kind Windows program: $why")
    if [[ $arch == x86_64 || -n ${VELMO_REQUIRE_I686:-} ]]; then failed=1; fi
    continue
  fi
  echo "=== $arch suite ($kind, $build)"
  (cd "$build" && ctest --output-on-failure -j "${VELMO_JOBS:-$(nproc)}" "$@")
  rc=$?
  retried=""
  if (( rc != 0 )) && [[ -s $build/Testing/Temporary/LastTestsFailed.log ]]; then
    # Window tests drive a real X server and Wine, and on a loaded machine one of them can
    # miss a moment. The failed ones run once more, alone, and are named in the summary; a
    # test that fails twice fails the suite.
    retried=$(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log" | paste -sd' ')
    echo "=== $arch suite: running the failed tests once more, one at a time: $retried"
    (cd "$build" && ctest --output-on-failure --rerun-failed "$@")
    rc=$?
  fi
  not_here=$(grep -c . "$build/not-in-this-suite.txt" 2>/dev/null || true)
  if (( rc == 0 )); then
    summary+=("$arch suite: passed ($kind)")
  else
    summary+=("$arch suite: FAILED (ctest exit $rc; $kind)")
    failed=1
  fi
  if [[ -n $retried ]]; then
    summary+=("  failed on the first run and ran once more: $retried")
  fi
  if [[ -s $build/not-in-this-suite.txt ]]; then
    summary+=("  not run in the $arch suite, by design (${not_here} test(s) meaningful on the other target only):")
    while IFS= read -r line || [[ -n $line ]]; do summary+=("    $line"); done < "$build/not-in-this-suite.txt"
  fi
  summary+=("  artefacts (screenshots, logs): $build/test-root/artifacts")
done

echo
printf '%s\n' "${summary[@]}"
exit $failed
