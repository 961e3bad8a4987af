#include "base/util/time_util.h"

#include <windows.h>

namespace nbase {

TimeFields LocalTimeFields() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return TimeFields{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace nbase
