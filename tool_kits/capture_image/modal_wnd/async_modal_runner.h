// Runs ModalWndBase windows on threads of their own.
//
// AsyncModalRunnerManager::DoModalAsync gives a window to a new AsyncModalRunner, starts
// its thread and returns once the thread runs; the thread shows the window (blocking) and
// then tells the manager, which removes the runner on the UI thread (identifier
// MODAL_WND_UI_THREAD_ID). When the program ends (AtExitManager), the manager posts
// WM_QUIT to every runner still showing a dialog, which ends the dialog's own loop, and
// waits for their threads.
//
// Ownership: the manager holds its runners (shared); a runner owns its window. Threads:
// DoModalAsync and RemoveRunner on the UI thread, ShowModalBlocking and OnRunnerFinished on
// the runner's thread; the manager's list is guarded by its critical section.
#pragma once

#include <windows.h>

#include <list>
#include <memory>

#include "base/thread/thread.h"
#include "base/win/scoped_handle.h"
#include "modal_wnd_base.h"

#ifndef MODAL_WND_UI_THREAD_ID
#define MODAL_WND_UI_THREAD_ID 1
#endif

class AsyncModalRunner : public nbase::Thread {
 public:
  class Delegate {
   public:
    virtual void OnRunnerFinished(AsyncModalRunner* runner) = 0;
    virtual ~Delegate() = default;
  };

  explicit AsyncModalRunner(Delegate* delegate);
  ~AsyncModalRunner() override;

  // Takes `window` (a window held before is deleted). Call before the thread starts.
  void SetWindow(ModalWndBase* window);
  // Starts the thread and waits for it to signal its start; false when it cannot start.
  bool StartAndWait();
  // Posts WM_QUIT to the thread once, when it runs.
  void CancelOnce();
  bool is_running() const { return is_running_; }

 protected:
  void ThreadBody() override;

 private:
  bool is_running_ = false;
  bool quit_posted_ = false;
  Delegate* delegate_;
  nbase::win::ScopedHandle start_event_;  // manual reset
  std::unique_ptr<ModalWndBase> window_;
};

class AsyncModalRunnerManager : public AsyncModalRunner::Delegate {
 public:
  AsyncModalRunnerManager();
  ~AsyncModalRunnerManager() override;
  AsyncModalRunnerManager(const AsyncModalRunnerManager&) = delete;
  AsyncModalRunnerManager& operator=(const AsyncModalRunnerManager&) = delete;

  // Shows `window` (owned from now on) on a new runner thread. False for a null window or
  // a thread that cannot start; the window is never shown then.
  bool DoModalAsync(ModalWndBase* window);
  void OnRunnerFinished(AsyncModalRunner* runner) override;
  void RemoveRunner(AsyncModalRunner* runner);
  void CancelAllRunners();
  size_t RunnerCount();

 private:
  class Lock;
  CRITICAL_SECTION section_;
  std::list<std::shared_ptr<AsyncModalRunner>> runners_;
};

// The process-wide manager, created on first use (from any thread) and deleted by the
// program's AtExitManager.
AsyncModalRunnerManager* SharedRunnerManager();
