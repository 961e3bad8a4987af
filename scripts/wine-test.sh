#!/usr/bin/env bash
# Runs one test command in a throw-away Windows world under Wine:
#   its own WINEPREFIX (a copy of the template), its own HOME, its own Xvfb display,
#   winemenubuilder off, the crash dialog off and a fixed LANG (VELMO_TEST_LANG or en_US.UTF-8).
# VELMO_WINE_ARCH picks the kind of world: win32 (default; the i686 suite, Debian's wine)
# or win64 (the x86_64 suite: wine64, which runs where 32-bit code cannot).
# VELMO_XVFB_SCREEN sets the display's size and depth (default 1280x1024x24), e.g.
# 3840x2160x24 for a benchmark on a large screen.
# Usage: wine-test.sh <test name> <command> [args...]
# The command sees VELMO_TEST_WORK (scratch folder) and VELMO_ARTIFACTS (kept files), and
# "wine" on PATH is the loader of the world's kind.
# VELMO_TEST_TIMEOUT (seconds, set by CTest from the test's TIMEOUT) times VELMO_TIME_FACTOR
# (default 1) is the test's time limit: at that limit the command is ended, and at any end
# every process of the world (the command's, Wine's, Xvfb) is ended and the world's folder
# removed; the artefacts stay. Exit code 124 with a message when the limit was reached.
set -uo pipefail
name=${1:?test name}; shift
here=$(cd "$(dirname "$0")" && pwd)
root=${VELMO_TEST_ROOT:?VELMO_TEST_ROOT is set by CTest}
export WINEARCH=${VELMO_WINE_ARCH:-win32}
case $WINEARCH in
  win32) ;;
  win64) export PATH=$here/wine64:$PATH WINELOADER=/usr/lib/wine/wine64 ;;
  *) echo "wine-test: VELMO_WINE_ARCH must be win32 or win64, not $WINEARCH" >&2; exit 1 ;;
esac
source "$here/lib/time-factor.sh"
limit=$(velmo_scaled_seconds "${VELMO_TEST_TIMEOUT:-1500}") || exit 1

template=$root/wine-template
"$here/wine-template.sh" "$template" ||
  { echo "wine-test: cannot create the Wine template ($WINEARCH): $(wine --version 2>&1 | tail -n 1)" >&2; exit 1; }

mkdir -p "$root/run"
work=$(mktemp -d "$root/run/$name.XXXXXX")
export VELMO_TEST_WORK=$work
xvfb_pid=
# Every process of this world carries its folder in its environment (Wine hands the Unix
# environment on to the programs it starts, and to its wineserver).
world_pids() {
  grep -lsxzF "VELMO_TEST_WORK=$work" /proc/[0-9]*/environ 2>/dev/null |
    sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | grep -vx "$$"
}
end_world() {
  WINEPREFIX=$work/prefix timeout 30 wineserver -k >/dev/null 2>&1
  # The sweep's own commands must not carry the marker, or it would find itself for ever.
  export -n VELMO_TEST_WORK
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  local rounds=0 pids
  while pids=$(world_pids); [[ -n $pids ]]; do
    if (( ++rounds > 50 )); then
      echo "wine-test: processes of $name's world outlived 5 s of SIGKILL: $(ps -o comm= -p "${pids//$'\n'/,}" | paste -sd' ')" >&2
      break
    fi
    kill -KILL $pids 2>/dev/null
    sleep 0.1
  done
  [[ -n ${VELMO_KEEP_TEST_WORK:-} ]] || rm -rf "$work"
}
trap end_world EXIT
trap 'exit 143' TERM INT HUP

export VELMO_ARTIFACTS=$root/artifacts/$name
mkdir -p "$VELMO_ARTIFACTS" "$work/home"
export HOME=$work/home
export WINEPREFIX=$work/prefix WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
export LANG=${VELMO_TEST_LANG:-en_US.UTF-8} LC_ALL=${VELMO_TEST_LANG:-en_US.UTF-8}
export NODE_SKIP_PLATFORM_CHECK=1
cp -a "$template" "$WINEPREFIX"
# One wineserver for the world's whole life, with Wine's own services, started once. The one
# Wine starts by itself ends with the last program, and every later program would boot the
# prefix's services again (seconds each under the emulator).
wineserver -p || { echo "wine-test: cannot start the world's wineserver" >&2; exit 1; }

# Every test gets a display of its own, so real input of parallel tests never meets.
screen=${VELMO_XVFB_SCREEN:-1280x1024x24}
if [[ ! $screen =~ ^[0-9]+x[0-9]+x(8|16|24)$ ]]; then echo "wine-test: VELMO_XVFB_SCREEN must look like 1280x1024x24, not $screen" >&2; exit 1; fi
# No auto-repeat: on a loaded machine xdotool can be held up between a key's press and its
# release for longer than the repeat delay, and the key would then type more than once.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -r 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
display=$(tr -dc 0-9 < "$work/display")
if [[ -z $display ]]; then echo "wine-test: Xvfb did not start" >&2; exit 1; fi
export DISPLAY=:$display

# The command runs in its own process group (timeout's), which the limit ends as a whole.
# The limit counts from this script's start: the world's set-up is part of the test's time.
timeout --kill-after=10 "$(( limit > SECONDS ? limit - SECONDS : 1 ))" "$@" &
wait $!
rc=$?
if (( (rc == 124 || rc == 137) && SECONDS >= limit )); then
  echo "wine-test: $name ran out of its time limit of $limit s; its world is ended and removed, its artefacts kept in $VELMO_ARTIFACTS" >&2
  exit 124
fi
exit $rc
