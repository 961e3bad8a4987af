// The programs' UI thread object. wWinMain builds it on the stack and runs its body on the
// process's main thread (RunOnCurrentThreadWithLoop with a UI loop); the call returns once
// the loop has received WM_QUIT.
//
// OnThreadInit: register as thread 1, load the skin, start MiscThread, then open the
// program's first window through OpenStartWindow (each program defines it: the box about
// another running installer, or its main window). OnThreadCleanup: stop MiscThread (it
// waits for a running step), close the skin, set the quit mark, unregister thread 1.
// A program with its own start-up overrides OnThreadInit and builds it from the
// protected steps.
#pragma once

#include "base/thread/framework_thread.h"

class MainThread : public nbase::FrameworkThread {
 public:
  explicit MainThread(bool another_instance_running);
  ~MainThread() override;

  bool AnotherInstanceRunning() const { return another_instance_running_; }

 protected:
  void OnThreadInit() override;
  void OnThreadCleanup() override;

  // Registers the thread as thread 1, opens the skin archive of this executable and starts
  // the kit's skin on it ("res/").
  void RegisterUiThreadAndLoadSkin();

 private:
  const bool another_instance_running_;
};

// Defined by each program: opens its first window on the UI thread. With
// `another_instance_running` it shows only the box that says so, whose closing ends the
// program (OnAlreadyRunningBoxClosed).
void OpenStartWindow(bool another_instance_running);
