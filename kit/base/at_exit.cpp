#include "base/at_exit.h"

#include <utility>

#include "base/memory/no_destructor.h"

namespace nbase {
namespace {

// Guards the pointer to the innermost manager.
std::mutex& TopLock() {
  static NoDestructor<std::mutex> lock;
  return *lock;
}
AtExitManager* g_top_manager = nullptr;

}  // namespace

AtExitManager::AtExitManager() {
  std::lock_guard<std::mutex> guard(TopLock());
  next_manager_ = g_top_manager;
  g_top_manager = this;
}

AtExitManager::~AtExitManager() {
  RunCallbacks();
  std::lock_guard<std::mutex> guard(TopLock());
  if (g_top_manager == this) g_top_manager = next_manager_;
}

bool AtExitManager::RegisterCallback(std::function<void()> callback) {
  if (!callback) return false;
  std::lock_guard<std::mutex> guard(TopLock());
  if (!g_top_manager) return false;
  std::lock_guard<std::mutex> inner(g_top_manager->lock_);
  g_top_manager->callbacks_.push_back(std::move(callback));
  return true;
}

void AtExitManager::ProcessCallbacksNow() {
  AtExitManager* manager;
  {
    std::lock_guard<std::mutex> guard(TopLock());
    manager = g_top_manager;
  }
  if (manager) manager->RunCallbacks();
}

void AtExitManager::RunCallbacks() {
  // A callback may register further callbacks; they run in the same pass.
  for (;;) {
    std::function<void()> callback;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (callbacks_.empty()) return;
      callback = std::move(callbacks_.back());
      callbacks_.pop_back();
    }
    callback();
  }
}

}  // namespace nbase
