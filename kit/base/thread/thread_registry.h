// The registry of kit threads by integer identifier, and task posting between them.
//
// A thread that runs a `MessageLoop` registers itself under an identifier of its choice
// (the programs use 1 for the UI thread and 2 for the worker; the capture addon's UI thread
// uses 0). Any thread may then post tasks to it by that identifier. A task for an
// identifier that no thread has registered, or whose thread has no loop, is dropped: the
// call returns false and the task is destroyed on the calling thread without running.
//
// Registration and unregistration happen on the registering thread itself. A thread may
// register the same identifier more than once; it stays registered until it has
// unregistered as often. An identifier held by another thread cannot be taken.
// All members are thread-safe; the registry is guarded by its own lock.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "base/callback/weak_callback.h"
#include "base/thread/message_loop.h"
#include "base/thread/task.h"

namespace nbase {

class ThreadRegistry {
 public:
  // False when `id` belongs to another thread or this thread holds a different one.
  static bool RegisterCurrentThread(int id);
  // Lowers the registration count; at zero the identifier is free again.
  static bool UnregisterCurrentThread();
  // The calling thread's identifier, or -1.
  static int CurrentThreadId();
  static bool IsThreadRegistered(int id);

  static bool PostTaskToThread(int id, Closure task);
  static bool PostDelayedTaskToThread(int id, Closure task, TimeDelta delay);
  // The loop proxy of thread `id`, or null when it is not registered or has no loop.
  static std::shared_ptr<MessageLoopProxy> LoopProxyForThread(int id);

  // To the calling thread's own loop; false (task dropped) when it has none.
  static bool PostToCurrentLoop(Closure task);
  static bool PostDelayedToCurrentLoop(Closure task, TimeDelta delay);

  // Runs `task` on the calling thread's loop every `period`, the first time one period from
  // now, until the object or flag it is bound to is gone (or the flag is cancelled).
  template <typename F>
  static bool PostRepeatingTask(WeakCallback<F> task, TimeDelta period) {
    return PostDelayedToCurrentLoop(Repeater<F>{std::move(task), period}, period);
  }

  // The thread's quit mark: set by a thread that is shutting down its loop; tasks posted to
  // a marked thread are dropped.
  static void SetCurrentThreadQuitMark();
  static bool IsCurrentThreadQuitMarked();

 private:
  template <typename F>
  struct Repeater {
    WeakCallback<F> task;
    TimeDelta period;
    void operator()() const {
      if (task.Expired()) return;
      task();
      if (!task.Expired()) PostDelayedToCurrentLoop(*this, period);
    }
  };
};

namespace internal {
// Called by MessageLoop on its own thread when it starts (proxy) and ends (null).
void BindCurrentThreadLoop(std::shared_ptr<MessageLoopProxy> proxy);
}  // namespace internal

}  // namespace nbase
