#include "task_queue.h"

#include <utility>

namespace node_util {

int TaskQueue::Post(Task task) {
  if (!task) return -1;
  std::lock_guard<std::mutex> guard(lock_);
  if (stopped_) return -1;  // `task` dies with this call, after the lock is released
  tasks_.push_back(std::move(task));
  // Under the lock: Stop cannot release the waker in between.
  return waker_ && waker_->Wake() ? 0 : -1;
}

int TaskQueue::Drain() {
  int ran = 0;
  std::unique_lock<std::mutex> guard(lock_);
  while (!tasks_.empty()) {
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    guard.unlock();
    task();
    ++ran;
    task = nullptr;  // what it holds is released here, unlocked: it may post
    guard.lock();
  }
  return ran;
}

void TaskQueue::Stop() {
  std::deque<Task> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopped_ = true;
    dropped.swap(tasks_);
  }
  // `dropped` dies here, outside the lock.
}

bool TaskQueue::IsStopped() {
  std::lock_guard<std::mutex> guard(lock_);
  return stopped_;
}

}  // namespace node_util
