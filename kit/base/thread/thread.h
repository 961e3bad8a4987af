// A plain OS thread that runs the virtual `ThreadBody` of its owner.
//
// The owner starts it with `Create` and must end it (`Join`, or whatever its subclass
// offers) before the object is destroyed; the destructor joins as a last resort, at which
// point the subclass is already gone. No exception leaves `ThreadBody`: the thread entry
// catches and logs it.
// Create, Join and Terminate are for the owning thread; the getters may be read anywhere.
#pragma once

#include <windows.h>

#include <atomic>

#include "base/win/scoped_handle.h"

namespace nbase {

class Thread {
 public:
  Thread() = default;
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts ThreadBody on a new OS thread. False when the thread cannot be created or one
  // is already held.
  bool Create();
  // Waits without time limit for the thread to end; when the wait fails, terminates it
  // with exit code 0. Then closes the handle and clears identifier and handle.
  void Join();
  // Ends the thread at once (exit code 0); for threads that cannot be waited for.
  void Terminate();

  DWORD thread_id() const { return thread_id_.load(); }
  HANDLE thread_handle() const { return handle_.get(); }
  bool has_handle() const { return handle_.is_valid(); }
  void set_priority(int priority) { priority_ = priority; }
  int priority() const { return priority_; }

 protected:
  virtual void ThreadBody() = 0;
  // For owners that run the body on an existing thread.
  void set_thread_id(DWORD id) { thread_id_.store(id); }

 private:
  static unsigned __stdcall ThreadMain(void* self);

  std::atomic<DWORD> thread_id_{0};
  win::ScopedHandle handle_;
  int priority_ = THREAD_PRIORITY_NORMAL;
};

}  // namespace nbase
