// The library's event thread: runs tasks after a delay, in due order. Login and connect
// results are reported from here, as a real library reports them from its own threads.
//
// Start and Stop are called by SLInitialize / SLUninitialize (never while holding the
// library lock, since tasks take it); Post may be called from any thread and drops the
// task when the thread is not running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace slstub {

class DeferredEvents {
 public:
  ~DeferredEvents();

  void Start();
  // Stops the thread; tasks not yet run are dropped.
  void Stop();
  void Post(uint32_t delay_ms, std::function<void()> task);

 private:
  void Run();

  std::mutex lock_;
  std::condition_variable wake_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tasks_;
  bool stopping_ = false;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace slstub
