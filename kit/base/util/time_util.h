// The local time split into its calendar fields (month 1-12), as the formats of file names
// take them. Any thread.
#pragma once

namespace nbase {

struct TimeFields {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

TimeFields LocalTimeFields();

}  // namespace nbase
