// The addon's UI thread: Snapwerk::CMainThread, a kit thread (nbase::FrameworkThread with a UI
// loop) registered as kit thread 0, where startCapture's work runs and the capture window
// lives; and Snapwerk::CWinMsgDispatcher, the dispatcher of its message loop.
//
// initCapture stores the skin folders and starts the thread; its start-up points the kit at
// the themes folder, reads "global.xml" and the language table, starts GDI+ and the common
// controls. cleanupCapture stops it: the thread ends every save dialog and window still open
// (a capture window still open reports its end), then shuts the kit's skin and GDI+ down.
// The thread can be started again afterwards, with the folders of the latest initCapture.
//
// Start, stop and SetFolders are for the JavaScript thread; the folders are read by the UI
// thread's start-up while the starter waits for it.
#pragma once

#include <string>

#include "base/thread/framework_thread.h"

namespace Snapwerk {

constexpr int kCaptureUiThread = 0;

class CWinMsgDispatcher : public nbase::WinMessagePump::Dispatcher {
 public:
  // Offers the message to the kit windows' message filters, then translates and dispatches
  // it; false exactly for WM_QUIT, which ends the loop.
  bool Dispatch(const MSG& message) override;
};

class CMainThread : public nbase::FrameworkThread {
 public:
  CMainThread();
  ~CMainThread() override;

  void SetFolders(const std::wstring& themes_folder, const std::wstring& language_folder);
  // False, without effect, when the thread already runs (or cannot start).
  bool StartThread(CWinMsgDispatcher* dispatcher);
  // Waits until the thread has ended (a running task finishes first).
  void StopThread();

  // The language table's path: the language folder followed directly by "zh_CN" and
  // "\gdstrings.ini" (no separator is inserted after the folder).
  static std::wstring LanguageTablePath(const std::wstring& language_folder);

 protected:
  void OnThreadInit() override;
  void OnThreadCleanup() override;

 private:
  std::wstring themes_folder_;
  std::wstring language_folder_;
};

// The process-wide objects. The thread object is never destroyed: a thread still running at
// the host's exit must not be waited for from a library's static destructor.
CMainThread& MainThreadObject();
CWinMsgDispatcher& MessageDispatcher();

}  // namespace Snapwerk
