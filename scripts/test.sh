#!/usr/bin/env bash
# Builds each target (scripts/build.sh) and runs its tests (unit tests, black-box tests of
# the programs and JavaScript tests of the addons), each under Wine in a throw-away world:
# the i686 target first, then the x86_64 one. Two suites of the same tests:
#   i686   - the 32-bit build (what ships) under Debian's wine: natively where a 32-bit
#            Windows program starts (found out by starting one), otherwise under the
#            user-mode emulator (scripts/emulate-i386.sh) where it can run;
#   x86_64 - the x86_64 build under wine64: runs on every machine.
# Under the emulator VELMO_TIME_FACTOR (default 3) scales every test's time limit and the
# tests' waits, and the tests labelled native-only (their result depends on how the machine
# reports a fault) are left to native runs, each with its reason in the last lines.
# A suite that runs and fails fails the whole run (a failed test runs once more first, and
# is named). The last lines say which suites ran, how, and why one did not.
# Extra arguments go to ctest (-L unit, -R <name>).
# VELMO_ARCHS limits the suites (e.g. VELMO_ARCHS=x86_64); VELMO_REQUIRE_I686=1 fails the
# run when the i686 suite cannot run, natively or emulated. VELMO_JOBS sets how many build
# jobs and tests run at once.
# VELMO_TEST_MINUTES is the time the whole run has (CI's limit): the i686 target, what ships,
# is built and tested first and whole; where the rest of the time cannot hold the x86_64
# build and its whole suite (a small machine that emulates), that suite runs its unit tests
# only, or does not run, and the last lines say so.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/lib/arch-dirs.sh"
source "$repo/scripts/lib/time-factor.sh"

# The run's settings are checked before anything is built: a malformed one would otherwise
# surface only after the build, or quietly change what the run tests.
if [[ -n ${VELMO_TEST_MINUTES:-} ]]; then
  if [[ ! $VELMO_TEST_MINUTES =~ ^[0-9]+$ ]] || (( 10#$VELMO_TEST_MINUTES < 1 )); then
    echo "VELMO_TEST_MINUTES must be a whole number of minutes, at least 1, such as 85, not \"$VELMO_TEST_MINUTES\"" >&2
    exit 2
  fi
  VELMO_TEST_MINUTES=$(( 10#$VELMO_TEST_MINUTES ))
fi
velmo_time_factor_percent >/dev/null || exit 2

# Whether the x86_64 build and its whole suite fit in what is left of VELMO_TEST_MINUTES
# after the i686 target: silent when they do; prints the scope ("the unit tests only: ...")
# when only the build and the unit tests fit, or why nothing fits (exit 1). Estimates from
# the i686 target: the build takes as long (the same sources), and the suite as long, or
# half as long when the i686 one ran emulated (measured: 0.4 to 0.5 of its time).
x86_64_scope() {
  [[ -n ${VELMO_TEST_MINUTES:-} ]] || return 0
  local left=$(( VELMO_TEST_MINUTES - (SECONDS + 30) / 60 ))
  local suite=$i686_minutes
  [[ $i686_how == emulated ]] && suite=$(( (i686_minutes + 1) / 2 ))
  local whole=$(( i686_build_minutes + suite ))
  (( left >= whole + 5 )) && return 0
  if (( left >= i686_build_minutes + 10 )); then
    echo "the unit tests only: the build and the whole suite need about $whole min, $left min of the run's $VELMO_TEST_MINUTES were left"
    return 0
  fi
  echo "the build and the suite need about $whole min, $left min of the run's $VELMO_TEST_MINUTES were left"
  return 1
}

summary=()
failed=0
for arch in i686 x86_64; do
  if [[ " $VELMO_ARCHS " != *" $arch "* ]]; then
    summary+=("$arch suite: not run (VELMO_ARCHS=\"$VELMO_ARCHS\")")
    continue
  fi
  scope=""
  if [[ $arch == x86_64 && -n ${i686_minutes:-} ]] && ! scope=$(x86_64_scope); then
    summary+=("$arch suite: not run: $scope")
    continue
  fi
  built=$SECONDS
  VELMO_ARCHS=$arch "$repo/scripts/build.sh" || exit 1
  build_minutes=$(( (SECONDS - built + 30) / 60 ))
  [[ $arch == i686 ]] && i686_build_minutes=$build_minutes
  build=$(velmo_build_dir "$arch")
  kind=$(velmo_wine_arch "$arch")
  rm -rf "$build/test-root/run" "$build/test-root/artifacts" "$build/Testing/Temporary/LastTestsFailed.log"
  # How the suite runs: natively, or (i686 only) under the emulator, with its time factor
  # and without the native-only tests.
  how=native
  detail=""
  emulation=""
  runner=()
  ctest_args=()
  if ! why=$("$repo/scripts/probe-wine.sh" "$build/test-root" "$kind"); then
    if [[ $arch == i686 ]] && emulation=$("$repo/scripts/emulate-i386.sh" --check) &&
       emulation=$("$repo/scripts/emulate-i386.sh" "$repo/scripts/probe-wine.sh" "$build/test-root" "$kind"); then
      how=emulated
      detail=", time factor ${VELMO_TIME_FACTOR:-3}"
      runner=("$repo/scripts/emulate-i386.sh" env "VELMO_TIME_FACTOR=${VELMO_TIME_FACTOR:-3}")
      ctest_args=(-LE native-only)
    else
      summary+=("$arch suite: not run: this machine cannot start a $kind Windows program: $why${emulation:+; under the emulator: $emulation}")
      if [[ $arch == x86_64 || -n ${VELMO_REQUIRE_I686:-} ]]; then failed=1; fi
      continue
    fi
  fi
  [[ -n $scope ]] && ctest_args+=(-L unit)
  echo "=== $arch suite ($how$detail; $kind; $build)${scope:+; $scope}"
  started=$SECONDS
  (cd "$build" && "${runner[@]}" ctest --output-on-failure -j "${VELMO_JOBS:-$(nproc)}" "${ctest_args[@]}" "$@")
  rc=$?
  retried=""
  if (( rc != 0 )) && [[ -s $build/Testing/Temporary/LastTestsFailed.log ]]; then
    # Window tests drive a real X server and Wine, and on a loaded machine one of them can
    # miss a moment. The failed ones run once more, alone, and are named in the summary; a
    # test that fails twice fails the suite.
    retried=$(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log" | paste -sd' ')
    echo "=== $arch suite: running the failed tests once more, one at a time: $retried"
    (cd "$build" && "${runner[@]}" ctest --output-on-failure --rerun-failed "${ctest_args[@]}" "$@")
    rc=$?
  fi
  minutes=$(( (SECONDS - started + 30) / 60 ))
  [[ $arch == i686 ]] && i686_minutes=$minutes i686_how=$how
  if (( rc == 0 )); then
    summary+=("$arch suite: passed ($how${scope:+; $scope})")
  else
    summary+=("$arch suite: FAILED ($how${scope:+; $scope}; ctest exit $rc)")
    failed=1
  fi
  summary+=("  $minutes min, after $build_minutes min of preparing and building; $kind Wine worlds$detail")
  if [[ -n $retried ]]; then
    summary+=("  failed on the first run and ran once more: $retried")
  fi
  if [[ -s $build/not-in-this-suite.txt ]]; then
    not_here=$(grep -c . "$build/not-in-this-suite.txt")
    summary+=("  not run in the $arch suite, by design (${not_here} test(s) meaningful on the other target only):")
    while IFS= read -r line || [[ -n $line ]]; do summary+=("    $line"); done < "$build/not-in-this-suite.txt"
  fi
  if [[ $how == emulated && -s $build/native-only.txt ]]; then
    summary+=("  not run under the emulator (label native-only; they run where 32-bit code starts natively):")
    while IFS= read -r line || [[ -n $line ]]; do summary+=("    $line"); done < "$build/native-only.txt"
  fi
  if [[ $how == emulated && -s $build/emulator-aware.txt ]]; then
    summary+=("  run under the emulator, expecting what it reports where a native machine differs:")
    while IFS= read -r line || [[ -n $line ]]; do summary+=("    $line"); done < "$build/emulator-aware.txt"
  fi
  summary+=("  artefacts (screenshots, logs): $build/test-root/artifacts")
done

echo
printf '%s\n' "${summary[@]}"
exit $failed
