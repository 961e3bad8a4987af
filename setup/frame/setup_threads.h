// The programs' kit threads: thread 1 is the UI thread (MainThread, the process's main
// thread), thread 2 the worker MiscThread that runs the long install and removal steps.
// Tasks go between them through nbase::ThreadRegistry by these identifiers.
#pragma once

#include "base/thread/framework_thread.h"

enum SetupThreadId { kThreadUI = 1, kThreadMisc = 2 };

// The worker: a kit thread with a task loop, registered under its identifier while it runs.
class MiscThread : public nbase::FrameworkThread {
 public:
  MiscThread(const char* name, int thread_id);
  ~MiscThread() override;

 protected:
  void OnThreadInit() override;
  void OnThreadCleanup() override;

 private:
  const int thread_id_;
};

// Creates the process's MiscThread ("misc thread (global)", thread 2) unless it exists and
// starts it; returns once its loop runs. When the thread cannot start, the object stays
// and posts to thread 2 are dropped. UI thread.
void StartMiscThread();
// Asks the worker to quit after the tasks queued so far (the running one finishes), waits
// for it, and deletes the object. UI thread.
void StopMiscThread();
bool MiscThreadExists();

// Posts PostQuitMessage(0) to thread 1, which ends MainThread's loop; dropped when thread 1
// is not registered. Any thread.
void PostQuitToUiThread();
// The box about another running installer: whatever its result, the program ends.
void OnAlreadyRunningBoxClosed(int result);
