// Test-control firing runs (SLStubFire): library threads that call one registered
// callback many times, at a chosen rate, optionally in one global order.
//
// A run copies its target's callback when it starts and is independent of the library's
// lifetime (it may outlive SLUninitialize on purpose). Any thread may start or wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "slsdk_stub_control.h"

namespace slstub {

double NowMicroseconds();

class FiringRuns {
 public:
  static FiringRuns& Instance();
  ~FiringRuns();

  uint32_t Start(const SLStubFiring& firing);
  void WaitAll();
  // Waits at most `milliseconds` for every firing thread to finish; false when one is
  // still running (its run stays for a later wait).
  bool WaitAllFor(uint32_t milliseconds);
  uint32_t TakeFiredOrder(uint32_t* entries, uint32_t count);

 private:
  struct Run;
  static void FireThread(Run* run, uint32_t thread_index);

  std::mutex lock_;
  std::condition_variable finished_;
  uint32_t running_ = 0;  // firing threads that have not finished yet
  std::vector<std::thread> threads_;
  std::vector<std::unique_ptr<Run>> runs_;  // freed by WaitAll, once their threads are joined
  uint32_t next_id_ = 1;
  std::mutex order_lock_;  // serialises the callbacks of serialised runs
  std::vector<uint32_t> order_;
};

}  // namespace slstub
