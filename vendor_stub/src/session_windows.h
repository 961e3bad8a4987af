// The thread that owns the windows of remote desktop sessions, with its message loop.
//
// Create waits for the window thread (pumping messages sent to the calling thread
// meanwhile, so a caller that owns the parent of a session window cannot deadlock);
// Destroy only posts. Start/Stop are called by SLInitialize / SLUninitialize; Stop
// destroys every window that is left.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

namespace slstub {

class SessionWindows {
 public:
  ~SessionWindows();

  bool Start();
  void Stop();
  // A hidden top-level window showing the session's caption; null when not running.
  HWND Create(const std::wstring& caption);
  void Destroy(HWND window);

 private:
  void Run(HANDLE ready);

  std::thread thread_;
  DWORD thread_id_ = 0;
};

// Waits for `handle` while handling messages that other threads send to this one.
void WaitPumpingSentMessages(HANDLE handle);

}  // namespace slstub
