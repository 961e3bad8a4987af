// The exit-callback registry. A program creates one `AtExitManager` on the stack of its
// entry function; callbacks registered while it lives run, last registered first, when it
// is destroyed (or when ProcessCallbacksNow is called). A nested manager shadows the outer
// one until it goes.
//
// RegisterCallback may be called from any thread; callbacks run on the thread that
// destroys the manager. Without a manager, registration fails and the callback never runs.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace nbase {

class AtExitManager {
 public:
  AtExitManager();
  ~AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;

  static bool RegisterCallback(std::function<void()> callback);
  static void ProcessCallbacksNow();

 private:
  void RunCallbacks();

  std::mutex lock_;
  std::vector<std::function<void()>> callbacks_;
  AtExitManager* next_manager_;
};

}  // namespace nbase
