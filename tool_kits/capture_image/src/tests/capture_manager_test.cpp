// A capture ends exactly once: its end on the UI thread (the window gone) and
// cleanupCapture on the JavaScript thread may race, and exactly one of them gets the
// completion; the flag is down afterwards; a second capture cannot begin while one is open.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "capture_manager.h"

namespace {

TEST(CaptureManager, TwoEndsRacingHandOutTheCompletionOnce) {
  CaptureManager& manager = CaptureManager::Instance();
  for (int round = 0; round < 300; ++round) {
    std::atomic<int> calls{0};
    ASSERT_TRUE(manager.BeginCapture([&calls](bool, const std::wstring&) { ++calls; }));
    EXPECT_TRUE(manager.IsCapturing());
    // Fault: a refused start replacing the open capture's completion.
    EXPECT_FALSE(manager.BeginCapture([](bool, const std::wstring&) { FAIL() << "refused start called"; }));
    std::atomic<bool> go{false};
    auto end = [&] {
      while (!go.load()) {
      }
      if (CaptureManager::Completion completion = manager.EndCapture()) completion(false, L"");
    };
    std::thread window_gone(end);
    std::thread cleanup(end);
    go.store(true);
    window_gone.join();
    cleanup.join();
    // Fault: both ends calling back (the flag and the completion not taken together).
    ASSERT_EQ(calls.load(), 1) << "round " << round;
    EXPECT_FALSE(manager.IsCapturing());
  }
}

}  // namespace
