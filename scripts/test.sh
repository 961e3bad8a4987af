#!/usr/bin/env bash
# Builds everything (scripts/build.sh), then runs every test (unit tests, black-box tests of
# the programs and JavaScript tests of the addons), each under Wine in a throw-away world.
# Two suites of the same tests:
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
# VELMO_TEST_MINUTES is the time the whole run has (CI's limit): the i686 suite, what ships,
# runs first and whole; where the rest of the time cannot hold the whole x86_64 suite (a
# small machine emulating), that suite runs its unit tests only, and the last lines say so.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/lib/arch-dirs.sh"
"$repo/scripts/build.sh" || exit 1

# Whether the whole x86_64 suite fits in what is left of VELMO_TEST_MINUTES after the i686
# suite: silent when it does; prints the scope ("unit tests only: ...") when only its unit
# tests fit, or why none fit (exit 1). The estimate: the i686 suite's minutes, halved when it
# ran emulated (the x86_64 suite took 0.4 to 0.5 of the emulated suite's time, 2 to 8 cores).
x86_64_scope() {
  [[ -n ${VELMO_TEST_MINUTES:-} ]] || return 0
  local left=$(( VELMO_TEST_MINUTES - (SECONDS + 30) / 60 ))
  local whole=$i686_minutes
  [[ $i686_how == emulated ]] && whole=$(( (i686_minutes + 1) / 2 ))
  (( left >= whole + 5 )) && return 0
  if (( left >= 10 )); then
    echo "the unit tests only: the whole suite needs about $whole min, $left min of the run's $VELMO_TEST_MINUTES were left"
    return 0
  fi
  echo "$left min of the run's $VELMO_TEST_MINUTES were left"
  return 1
}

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
  scope=""
  if [[ $arch == x86_64 && -n ${i686_minutes:-} ]] && ! scope=$(x86_64_scope); then
    summary+=("$arch suite: not run: $scope")
    continue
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
  summary+=("  $minutes min; $kind Wine worlds$detail")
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
  summary+=("  artefacts (screenshots, logs): $build/test-root/artifacts")
done

echo
printf '%s\n' "${summary[@]}"
exit $failed
