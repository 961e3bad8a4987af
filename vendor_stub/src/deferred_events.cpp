#include "deferred_events.h"

namespace slstub {

DeferredEvents::~DeferredEvents() { Stop(); }

void DeferredEvents::Start() {
  std::lock_guard<std::mutex> hold(lock_);
  if (running_) return;
  stopping_ = false;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void DeferredEvents::Stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!running_) return;
    stopping_ = true;
    running_ = false;
    tasks_.clear();
    thread = std::move(thread_);
  }
  wake_.notify_all();
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();  // stopped from one of its own tasks; it ends after that task
  } else {
    thread.join();
  }
}

void DeferredEvents::Post(uint32_t delay_ms, std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!running_) return;
    tasks_.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms),
                   std::move(task));
  }
  wake_.notify_all();
}

void DeferredEvents::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopping_) {
    if (tasks_.empty()) {
      wake_.wait(hold);
      continue;
    }
    const auto due = tasks_.begin()->first;
    if (std::chrono::steady_clock::now() < due) {
      wake_.wait_until(hold, due);
      continue;
    }
    auto task = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
    hold.unlock();
    try {
      task();
    } catch (...) {
      // A task never ends the library's thread.
    }
    hold.lock();
  }
}

}  // namespace slstub
