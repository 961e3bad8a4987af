// Message pumping for tests that drive kit windows on the test's own thread: dispatches the
// thread's window messages (and so the tasks a UI loop posts through its window) until a
// condition holds or a time has passed.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace test_host {

// Dispatches messages until `done` returns true (true) or `timeout` has passed (false).
inline bool PumpMessagesUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

// Dispatches messages for `ms` milliseconds.
inline void PumpMessagesFor(int ms) {
  PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(ms));
}

}  // namespace test_host
