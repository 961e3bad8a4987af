// node_util::TaskQueue: the queue of the JavaScript-thread bridge, free of Node-API.
//
// Any thread posts a task and asks the waker to wake the JavaScript thread; there Drain runs
// the tasks one at a time, in the order in which their posts took the lock, also those
// posted while it drains (from this or another thread). A task runs without the lock held,
// so it may post; and it is destroyed without the lock held too, since destroying it may
// release what it holds and post again (a capture's callback is released that way).
// Stop refuses later posts and destroys what is still queued without running it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace node_util {

class TaskQueue {
 public:
  using Task = std::function<void()>;

  // Asks the JavaScript thread to drain. Called with the queue's lock held (so it is never
  // called once Stop has returned); must not block and must not post.
  class Waker {
   public:
    virtual ~Waker() = default;
    virtual bool Wake() = 0;
  };

  explicit TaskQueue(Waker* waker) : waker_(waker) {}
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // 0 when the task is queued and the wake-up requested; -1 when the queue is stopped (the
  // task is not queued) or the wake-up failed (the task stays queued for the next one).
  // Any thread.
  int Post(Task task);
  // Runs every queued task (JavaScript thread). Returns how many ran.
  int Drain();
  // Later posts return -1; the tasks still queued are destroyed, outside the lock, without
  // running. Any thread; once it returns the waker is not called again.
  void Stop();
  bool IsStopped();

 private:
  std::mutex lock_;
  std::deque<Task> tasks_;
  Waker* waker_;
  bool stopped_ = false;
};

}  // namespace node_util
