#include "base/thread/thread_registry.h"

#include <windows.h>

#include <map>
#include <mutex>

#include "base/memory/no_destructor.h"
#include "base/win/scoped_handle.h"

namespace nbase {
namespace {

// One registered thread. The registry owns it: a thread that ends without unregistering
// leaves no dangling pointer, and its identifier is taken back once the thread is gone.
struct Entry {
  DWORD os_thread_id = 0;
  win::ScopedHandle thread;  // to tell whether the registering thread still lives
  int registrations = 0;
  bool quit_mark = false;
  std::shared_ptr<MessageLoopProxy> loop;

  bool ThreadEnded() const {
    return thread && ::WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
  }
};

struct Registry {
  std::mutex lock;
  std::map<int, Entry> threads;
  // The loop of each thread that has one, for threads that register after building it.
  std::map<DWORD, std::shared_ptr<MessageLoopProxy>> loops;

  // The entry of `id` when its thread still lives; drops the entry of an ended thread.
  Entry* Find(int id) {
    auto it = threads.find(id);
    if (it == threads.end()) return nullptr;
    if (it->second.ThreadEnded()) {
      threads.erase(it);
      return nullptr;
    }
    return &it->second;
  }
  // The entry that the calling thread registered, if any.
  std::pair<const int, Entry>* FindCurrent() {
    const DWORD self = ::GetCurrentThreadId();
    for (auto& pair : threads)
      if (pair.second.os_thread_id == self && !pair.second.ThreadEnded()) return &pair;
    return nullptr;
  }
};

Registry& TheRegistry() {
  static NoDestructor<Registry> registry;
  return *registry;
}

}  // namespace

bool ThreadRegistry::RegisterCurrentThread(int id) {
  if (id < 0) return false;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto* current = registry.FindCurrent();
  if (current && current->first != id) return false;  // one identifier per thread
  Entry* entry = registry.Find(id);
  if (!entry) {
    Entry fresh;
    fresh.os_thread_id = ::GetCurrentThreadId();
    fresh.thread.reset(::OpenThread(SYNCHRONIZE, FALSE, fresh.os_thread_id));
    auto loop = registry.loops.find(fresh.os_thread_id);
    if (loop != registry.loops.end()) fresh.loop = loop->second;
    entry = &registry.threads.emplace(id, std::move(fresh)).first->second;
  } else if (entry->os_thread_id != ::GetCurrentThreadId()) {
    return false;
  }
  ++entry->registrations;
  return true;
}

bool ThreadRegistry::UnregisterCurrentThread() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto* current = registry.FindCurrent();
  if (!current) return false;
  if (--current->second.registrations <= 0) registry.threads.erase(current->first);
  return true;
}

int ThreadRegistry::CurrentThreadId() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto* current = registry.FindCurrent();
  return current ? current->first : -1;
}

bool ThreadRegistry::IsThreadRegistered(int id) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  return registry.Find(id) != nullptr;
}

std::shared_ptr<MessageLoopProxy> ThreadRegistry::LoopProxyForThread(int id) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  Entry* entry = registry.Find(id);
  return entry && !entry->quit_mark ? entry->loop : nullptr;
}

bool ThreadRegistry::PostTaskToThread(int id, Closure task) {
  return PostDelayedTaskToThread(id, std::move(task), TimeDelta(0));
}

bool ThreadRegistry::PostDelayedTaskToThread(int id, Closure task, TimeDelta delay) {
  std::shared_ptr<MessageLoopProxy> proxy = LoopProxyForThread(id);
  return proxy && proxy->PostDelayedTask(std::move(task), delay);
}

bool ThreadRegistry::PostToCurrentLoop(Closure task) {
  return PostDelayedToCurrentLoop(std::move(task), TimeDelta(0));
}

bool ThreadRegistry::PostDelayedToCurrentLoop(Closure task, TimeDelta delay) {
  MessageLoop* loop = MessageLoop::current();
  return loop && loop->PostDelayedTask(std::move(task), delay);
}

void ThreadRegistry::SetCurrentThreadQuitMark() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  if (auto* current = registry.FindCurrent()) current->second.quit_mark = true;
}

bool ThreadRegistry::IsCurrentThreadQuitMarked() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto* current = registry.FindCurrent();
  return current && current->second.quit_mark;
}

namespace internal {
void BindCurrentThreadLoop(std::shared_ptr<MessageLoopProxy> proxy) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const DWORD self = ::GetCurrentThreadId();
  if (proxy)
    registry.loops[self] = proxy;
  else
    registry.loops.erase(self);
  if (auto* current = registry.FindCurrent()) {
    current->second.loop = proxy;
    if (proxy) current->second.quit_mark = false;  // a new loop starts unmarked
  }
}
}  // namespace internal

}  // namespace nbase
