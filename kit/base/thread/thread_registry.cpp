#include "base/thread/thread_registry.h"

#include <windows.h>

#include <map>
#include <mutex>

#include "base/memory/no_destructor.h"

namespace nbase {
namespace {

// What the registry knows of one thread; lives in the thread's own storage.
struct ThreadRecord {
  int id = -1;
  int registrations = 0;
  bool quit_mark = false;
  std::shared_ptr<MessageLoopProxy> loop;  // guarded by the registry lock
  ~ThreadRecord();
};

struct Registry {
  std::mutex lock;
  std::map<int, ThreadRecord*> threads;
};

Registry& TheRegistry() {
  static NoDestructor<Registry> registry;
  return *registry;
}

ThreadRecord& CurrentRecord() {
  thread_local ThreadRecord record;
  return record;
}

ThreadRecord::~ThreadRecord() {
  // A thread that ends while still registered must not leave a dangling entry.
  if (id < 0) return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.threads.find(id);
  if (it != registry.threads.end() && it->second == this) registry.threads.erase(it);
}

std::shared_ptr<MessageLoopProxy> ProxyOf(int id) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto it = registry.threads.find(id);
  if (it == registry.threads.end() || it->second->quit_mark) return nullptr;
  return it->second->loop;
}

std::shared_ptr<MessageLoopProxy> CurrentProxy() {
  ThreadRecord& record = CurrentRecord();
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  return record.loop;
}

}  // namespace

bool ThreadRegistry::RegisterCurrentThread(int id) {
  if (id < 0) return false;
  ThreadRecord& record = CurrentRecord();
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  if (record.id >= 0 && record.id != id) return false;
  auto it = registry.threads.find(id);
  if (it == registry.threads.end())
    registry.threads.emplace(id, &record);
  else if (it->second != &record)
    return false;
  record.id = id;
  ++record.registrations;
  return true;
}

bool ThreadRegistry::UnregisterCurrentThread() {
  ThreadRecord& record = CurrentRecord();
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  if (record.id < 0 || record.registrations <= 0) return false;
  if (--record.registrations == 0) {
    registry.threads.erase(record.id);
    record.id = -1;
  }
  return true;
}

int ThreadRegistry::CurrentThreadId() {
  ThreadRecord& record = CurrentRecord();
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  return record.id;
}

bool ThreadRegistry::IsThreadRegistered(int id) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  return registry.threads.count(id) != 0;
}

bool ThreadRegistry::PostTaskToThread(int id, Closure task) {
  return PostDelayedTaskToThread(id, std::move(task), TimeDelta(0));
}

bool ThreadRegistry::PostDelayedTaskToThread(int id, Closure task, TimeDelta delay) {
  std::shared_ptr<MessageLoopProxy> proxy = ProxyOf(id);
  return proxy && proxy->PostDelayedTask(std::move(task), delay);
}

std::shared_ptr<MessageLoopProxy> ThreadRegistry::LoopProxyForThread(int id) { return ProxyOf(id); }

bool ThreadRegistry::PostToCurrentLoop(Closure task) {
  return PostDelayedToCurrentLoop(std::move(task), TimeDelta(0));
}

bool ThreadRegistry::PostDelayedToCurrentLoop(Closure task, TimeDelta delay) {
  std::shared_ptr<MessageLoopProxy> proxy = CurrentProxy();
  return proxy && proxy->PostDelayedTask(std::move(task), delay);
}

void ThreadRegistry::SetCurrentThreadQuitMark() {
  ThreadRecord& record = CurrentRecord();
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  record.quit_mark = true;
}

bool ThreadRegistry::IsCurrentThreadQuitMarked() {
  ThreadRecord& record = CurrentRecord();
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  return record.quit_mark;
}

namespace internal {
void BindCurrentThreadLoop(std::shared_ptr<MessageLoopProxy> proxy) {
  ThreadRecord& record = CurrentRecord();
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  record.loop = std::move(proxy);
  if (record.loop) record.quit_mark = false;  // a new loop starts unmarked
}
}  // namespace internal

}  // namespace nbase
