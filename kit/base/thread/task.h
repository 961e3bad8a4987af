// Task types shared by the loops, threads and the thread registry.
#pragma once

#include <chrono>
#include <functional>

namespace nbase {

using Closure = std::function<void()>;
// Delays and periods; std::chrono::milliseconds and seconds convert to it implicitly.
using TimeDelta = std::chrono::microseconds;

}  // namespace nbase
