// CaptureManager: the state of the screen capture that both of the addon's threads share:
// whether a capture is open, and the completion that delivers its result.
//
// A capture opens on the UI thread (OpenCaptureWindow, from startCapture's task) and ends
// exactly once: either its window goes (UI thread) or cleanupCapture ends it (JavaScript
// thread). The flag and the completion are taken together under one lock (EndCapture), so
// whichever end comes first gets the completion and the other finds none; the completion is
// then called outside the lock. IsCapturing may be read on any thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class CaptureManager {
 public:
  // Receives a capture's result: (true, path of the sent PNG) or (false, empty path).
  using Completion = std::function<void(bool ok, const std::wstring& path)>;

  static CaptureManager& Instance();

  bool IsCapturing() const { return capturing_.load(); }

  // UI thread: opens the capture window. False, dropping `completion` uncalled, while a
  // capture is open; false after calling it with (false, "") when the window cannot be made.
  bool OpenCaptureWindow(Completion completion, const std::wstring& save_dir, const std::wstring& send_info);

  // Marks a capture open with its completion; false (nothing changed) when one is open.
  bool BeginCapture(Completion completion);
  // Ends the open capture: clears the flag and hands back its completion, which the caller
  // calls outside the lock; empty when no capture is open (it has ended already).
  Completion EndCapture();

 private:
  CaptureManager() = default;

  std::mutex lock_;
  std::atomic<bool> capturing_{false};
  Completion completion_;
};
