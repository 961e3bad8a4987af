// Runs a ModalWndBase on a thread of its own and tells its manager when it is done.
//
// AsyncModalRunner: one OS thread that shows one window; it owns the window. Its thread
// initialises COM (single-threaded apartment) for the shell's dialogs and has a message
// queue before it reports its start, so a WM_QUIT posted to end the dialog is never lost.
// Destroying a runner ends a dialog that still shows (WM_QUIT) and waits for the thread.
//
// AsyncModalRunnerManager: keeps the runners of the process. DoModalAsync and RemoveRunner
// run on the UI thread (kModalWndUiThread: 1 in the programs, 0 in the capture addon),
// OnRunnerFinished on the runner's thread, CancelAllRunners when the manager goes (at the
// program's exit, from the exit-callback registry) or when a UI thread ends its dialogs.
// The list is guarded by one lock; a runner's last reference is always dropped outside it,
// since its destructor waits for its thread. Waiting for a runner's thread answers the
// messages it sends meanwhile (a closing dialog re-enables its owner window on the waiting
// thread), so ending a dialog from its owner's thread does not deadlock.
//
// The capture addon's build (MODAL_WND_ADDON_BUILD): each runner thread names itself
// "AsyncModalRunner" for debuggers before it reports its start; the manager hands out weak
// callbacks (a removal posted after the manager is gone does nothing); SharedRunnerManager
// is one static object.
#pragma once

#include <windows.h>

#include <list>
#include <memory>

#include "base/callback/weak_callback.h"
#include "base/thread/thread.h"
#include "base/win/scoped_handle.h"
#include "modal_wnd_base.h"

// The kit thread identifier of the UI thread that receives results and removals.
#ifndef MODAL_WND_UI_THREAD_ID
#define MODAL_WND_UI_THREAD_ID 1
#endif
constexpr int kModalWndUiThread = MODAL_WND_UI_THREAD_ID;

class AsyncModalRunner : public nbase::Thread {
 public:
  class Delegate {
   public:
    virtual void OnRunnerFinished(AsyncModalRunner* runner) = 0;
    virtual ~Delegate() = default;
  };

  explicit AsyncModalRunner(Delegate* delegate);
  ~AsyncModalRunner() override;

  // Gives the runner its window (deleting one it held). Before Start only.
  void SetWindow(ModalWndBase* window);
  // Starts the thread and waits for it to run; false when it cannot be started.
  bool Start();
  bool is_running() const { return is_running_; }
  // Posts WM_QUIT to the thread once (ends the dialog's own message loop).
  void PostQuitOnce();
  // Waits for the thread (answering what it sends to this thread's windows meanwhile) and
  // forgets it; a wait that fails terminates the thread.
  void JoinThread();

 protected:
  void ThreadBody() override;

 private:
  bool is_running_ = false;
  bool quit_posted_ = false;
  Delegate* delegate_;
  nbase::win::ScopedHandle start_event_;  // manual reset
  std::unique_ptr<ModalWndBase> window_;
};

class AsyncModalRunnerManager : public AsyncModalRunner::Delegate
#if MODAL_WND_ADDON_BUILD
    , public nbase::SupportWeakCallback
#endif
{
 public:
  AsyncModalRunnerManager();
  ~AsyncModalRunnerManager() override;

  // Runs `window` (taken over; null gives false) on a new runner. True once the runner's
  // thread runs; false when it cannot start (the runner then stays listed until the
  // manager goes, and the window is never shown).
  bool DoModalAsync(ModalWndBase* window);
  void OnRunnerFinished(AsyncModalRunner* runner) override;
  // UI thread: forgets a finished runner (destroying it outside the lock).
  void RemoveRunner(AsyncModalRunner* runner);
  // Ends every open dialog (WM_QUIT), waits for every runner thread, destroys the runners.
  void CancelAllRunners();
  size_t RunnerCount();

 private:
  class Lock;
  CRITICAL_SECTION section_;
  std::list<std::shared_ptr<AsyncModalRunner>> runners_;
};

// The process-wide manager: made on first use (safe against two first uses at once) and
// deleted by the exit-callback registry (nbase::AtExitManager) at the end of the program; in
// the addon's build a static object destroyed when the process ends.
AsyncModalRunnerManager* SharedRunnerManager();
