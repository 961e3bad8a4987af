# Sourced by the benchmark scripts (after setting `repo`): builds what is out of date, clears
# the runs of earlier benchmarks and picks the build that runs natively here (never an
# emulated one: timings keep to native code). Exports what scripts/wine-test.sh and the
# benchmark need (VELMO_BUILD_DIR, VELMO_DIST_DIR, ...).
# Usage: velmo_prepare_bench <name>
source "$repo/scripts/lib/arch-dirs.sh"

velmo_prepare_bench() {
  local who=$1
  "$repo/scripts/build.sh" >/dev/null
  rm -rf "$repo/build/bench"/*/run
  velmo_pick_runnable_arch "$repo/build/bench" "$who"
  echo "$who: the $VELMO_RUN_ARCH build"
}
