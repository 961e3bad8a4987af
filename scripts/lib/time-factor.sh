# Sourced by the scripts: VELMO_TIME_FACTOR (default 1; a number of at least 1 with at most
# two decimals) scales the tests' time limits and waits where programs run slower, such as
# 32-bit code under the emulator (see cmake/TimeFactor.cmake for ctest's side).

# The factor in percent; prints the reason and returns 1 when it is malformed.
velmo_time_factor_percent() {
  local factor=${VELMO_TIME_FACTOR:-1}
  if [[ ! $factor =~ ^([0-9]+)(\.([0-9]{1,2}))?$ ]]; then
    echo "VELMO_TIME_FACTOR must be a number such as 1, 2.5 or 3, not \"$factor\"" >&2
    return 1
  fi
  local fraction=${BASH_REMATCH[3]}00
  local percent=$(( 10#${BASH_REMATCH[1]} * 100 + 10#${fraction:0:2} ))
  if (( percent < 100 )); then echo "VELMO_TIME_FACTOR must be at least 1, not \"$factor\"" >&2; return 1; fi
  echo "$percent"
}

velmo_scaled_seconds() {  # <seconds>: the seconds times the factor, rounded up
  local percent
  percent=$(velmo_time_factor_percent) || return 1
  echo $(( ($1 * percent + 99) / 100 ))
}
