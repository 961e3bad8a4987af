# Read by ctest (through the generated test-time-limits file): VELMO_TIME_FACTOR, a number of
# at least 1 with at most two decimals (default 1), scales every test's time limit.

# Sets <out> to the factor in percent; a malformed factor stops ctest with the reason.
function(velmo_time_factor_percent out)
  set(factor "$ENV{VELMO_TIME_FACTOR}")
  if(factor STREQUAL "")
    set(factor 1)
  endif()
  if(NOT factor MATCHES "^([0-9]+)(\\.([0-9][0-9]?))?$")
    message(FATAL_ERROR "VELMO_TIME_FACTOR must be a number such as 1, 2.5 or 3, not \"${factor}\"")
  endif()
  set(fraction "${CMAKE_MATCH_3}00")
  string(SUBSTRING "${fraction}" 0 2 fraction)
  math(EXPR percent "${CMAKE_MATCH_1} * 100 + 1${fraction} - 100")
  if(percent LESS 100)
    message(FATAL_ERROR "VELMO_TIME_FACTOR must be at least 1, not \"${factor}\"")
  endif()
  set(${out} ${percent} PARENT_SCOPE)
endfunction()

# Gives <test> the TIMEOUT <seconds> x <percent> / 100 + <grace>.
function(velmo_scaled_timeout test seconds percent grace)
  math(EXPR timeout "${seconds} * ${percent} / 100 + ${grace}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
endfunction()
