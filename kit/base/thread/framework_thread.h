// A kit thread: an OS thread (or the calling thread) that runs a message loop between the
// owner's `OnThreadInit` and `OnThreadCleanup`.
//
// `ThreadBody` builds the loop (default: tasks only; UI: window messages and tasks), calls
// `OnThreadInit`, sets the start event, runs the loop until it quits, calls
// `OnThreadCleanup` and destroys the loop. Registering in the `ThreadRegistry` is the
// owner's business, usually in OnThreadInit / OnThreadCleanup.
//
// `StartWithLoop` runs the body on a new thread and returns once OnThreadInit has run;
// `RunOnCurrentThreadWithLoop` runs it on the calling thread (a program's main thread) and
// returns when the loop has quit. `Stop` asks the loop to quit after the tasks already
// queued (a running task always finishes) and waits for the thread.
//
// Owner thread: StartWithLoop, Stop and destruction. A subclass must call Stop in its own
// destructor when the thread may still run; the base destructor stops it as a last resort.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "base/callback/weak_callback.h"
#include "base/thread/message_loop.h"
#include "base/thread/thread.h"
#include "base/win/scoped_handle.h"

namespace nbase {

class FrameworkThread : public Thread, public virtual SupportWeakCallback {
 public:
  explicit FrameworkThread(const char* name);
  ~FrameworkThread() override;

  // Starts a new thread with a default loop. See StartWithLoop.
  bool Start() { return StartWithLoop(MessageLoop::Type::kDefault); }
  // False, without effect, when the thread already runs a loop or holds an OS thread, and
  // when the OS thread cannot be created (nothing is waited for then). Otherwise waits
  // without time limit for the start event, marks the thread running and returns true.
  bool StartWithLoop(MessageLoop::Type type, WinMessagePump::Dispatcher* dispatcher = nullptr);
  // Runs the thread body on the calling thread; returns when the loop has quit.
  void RunOnCurrentThreadWithLoop(MessageLoop::Type type,
                                  WinMessagePump::Dispatcher* dispatcher = nullptr);
  // When running and not already stopping: posts a quit to the loop, waits for the thread
  // without time limit (terminating it when the wait fails), closes its handle and clears
  // the marks. Called on the thread itself, it only posts the quit.
  void Stop();

  bool IsRunning() const { return running_.load(); }
  bool HasMessageLoop() const;
  // The loop's proxy while the loop exists, else null. Any thread.
  std::shared_ptr<MessageLoopProxy> message_loop_proxy() const;
  // False (task dropped) when the loop does not exist. Any thread.
  bool PostTask(Closure task);
  const std::string& thread_name() const { return name_; }

 protected:
  void ThreadBody() override;
  virtual void OnThreadInit() {}
  virtual void OnThreadCleanup() {}
  // The running loop; call on the thread itself.
  MessageLoop* message_loop() const { return MessageLoop::current(); }

 private:
  void SetProxy(std::shared_ptr<MessageLoopProxy> proxy);

  const std::string name_;
  win::ScopedHandle start_event_;  // auto-reset
  MessageLoop::Type loop_type_ = MessageLoop::Type::kDefault;
  WinMessagePump::Dispatcher* dispatcher_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex proxy_lock_;
  std::shared_ptr<MessageLoopProxy> proxy_;  // set while the loop exists
};

}  // namespace nbase
