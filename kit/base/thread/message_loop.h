// Message loops: a thread's queue of tasks and the loop that runs them.
//
// A `MessageLoop` belongs to the thread that built it (one per thread) and runs tasks in
// the order they fall due (posting order for tasks without delay). The default loop only
// runs tasks. The `UIMessageLoop` also pumps window messages; it hands its tasks to a
// hidden message-only window, so tasks keep running inside any message pump on the
// thread, such as a modal dialog's or a message box's.
//
// Other threads reach a loop through its `MessageLoopProxy`, a shared object that outlives
// the loop: once the loop is gone the proxy refuses (drops) new tasks. Tasks still queued
// when the loop ends are destroyed without running.
//
// An exception that escapes a task is caught and logged; it never crosses the loop.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

#include "base/thread/task.h"

namespace nbase {

class MessageLoop;

class MessageLoopProxy {
 public:
  // Both return false and drop the task when the loop has ended. Any thread.
  bool PostTask(Closure task);
  bool PostDelayedTask(Closure task, TimeDelta delay);
  // Asks the loop to end once the tasks queued before this call have run. Any thread.
  bool PostQuit();
  bool BelongsToCurrentThread() const { return ::GetCurrentThreadId() == owner_thread_; }

 private:
  friend class MessageLoop;
  friend class UIMessageLoop;
  using Clock = std::chrono::steady_clock;
  struct PendingTask {
    Clock::time_point due;
    uint64_t sequence;
    Closure task;
    bool operator<(const PendingTask& other) const {  // earliest first in a max-heap
      return due != other.due ? due > other.due : sequence > other.sequence;
    }
  };

  explicit MessageLoopProxy(DWORD owner_thread) : owner_thread_(owner_thread) {}
  // Loop side: pops the earliest task due at `now`; otherwise returns false and gives the
  // time of the next one (time_point::max() when there is none).
  bool PopDue(Clock::time_point now, Closure* task, Clock::time_point* next_due);
  // Default loop: sleeps until a task is posted or `until` passes.
  void WaitForWork(Clock::time_point until);
  void SetWakeWindow(HWND window, UINT message);
  // UI loops: the wake message arrived; the next post must send another one, since the
  // tasks it triggers may run a nested message pump that waits for it.
  void OnWakeReceived();
  void Close();

  const DWORD owner_thread_;
  std::mutex lock_;
  std::condition_variable posted_cv_;
  std::priority_queue<PendingTask> tasks_;
  uint64_t next_sequence_ = 0;
  bool posted_since_pop_ = false;
  bool closed_ = false;
  HWND wake_window_ = nullptr;  // UI loops: a message to this window wakes the loop
  UINT wake_message_ = 0;
  bool wake_pending_ = false;
};

// Lets a UI loop's owner look at messages before they are translated and dispatched.
class WinMessagePump {
 public:
  class Dispatcher {
   public:
    virtual ~Dispatcher() = default;
    // Handles one message; returning false ends the loop (it must for WM_QUIT).
    virtual bool Dispatch(const MSG& message) = 0;
  };
  class MessageFilter {
   public:
    virtual ~MessageFilter() = default;
    // True when the message was consumed and must not be dispatched.
    virtual bool PreTranslateMessage(MSG* message) = 0;
  };
};

class MessageLoop {
 public:
  enum class Type { kDefault, kUI };

  // Builds the loop of the calling thread. A thread has at most one loop.
  MessageLoop();
  virtual ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Builds a loop of `type` for the calling thread.
  static std::unique_ptr<MessageLoop> Create(Type type, WinMessagePump::Dispatcher* dispatcher);
  // The calling thread's loop, or null.
  static MessageLoop* current();

  virtual Type type() const { return Type::kDefault; }
  const std::shared_ptr<MessageLoopProxy>& proxy() const { return proxy_; }
  bool PostTask(Closure task) { return proxy_->PostTask(std::move(task)); }
  bool PostDelayedTask(Closure task, TimeDelta delay) {
    return proxy_->PostDelayedTask(std::move(task), delay);
  }

  // Runs until quit. Loop thread only.
  virtual void Run();
  // Ends Run as soon as the running task returns. Loop thread only.
  virtual void QuitNow();
  // Ends Run once the tasks queued before this call have run. Any thread.
  void Quit() { proxy_->PostQuit(); }

 protected:
  static void RunTask(Closure& task);

  std::shared_ptr<MessageLoopProxy> proxy_;

 private:
  bool quit_ = false;
};

class UIMessageLoop : public MessageLoop {
 public:
  explicit UIMessageLoop(WinMessagePump::Dispatcher* dispatcher = nullptr);
  ~UIMessageLoop() override;

  static UIMessageLoop* current();

  Type type() const override { return Type::kUI; }
  // Pumps messages until WM_QUIT arrives (or the dispatcher returns false).
  void Run() override;
  // PostQuitMessage(0) on this thread.
  void QuitNow() override;

  // Filters see every message of the loop before it is translated. Loop thread only.
  void AddMessageFilter(WinMessagePump::MessageFilter* filter);
  void RemoveMessageFilter(WinMessagePump::MessageFilter* filter);
  // Offers the message to the filters; true when one consumed it.
  bool PreTranslateMessage(MSG* message);

 private:
  static LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void DoWork();

  WinMessagePump::Dispatcher* dispatcher_;
  HWND task_window_ = nullptr;
  std::vector<WinMessagePump::MessageFilter*> filters_;
};

}  // namespace nbase
