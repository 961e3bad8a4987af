#include "node_async_call.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "base/memory/no_destructor.h"

namespace node_util {
namespace {

// The thread-safe function's call on the JavaScript thread: drains the queue.
void DrainQueue(Napi::Env env, Napi::Function, std::nullptr_t*, void*);

// Calls DrainQueue; it has no JavaScript function of its own and no context.
using WakeFunction = Napi::TypedThreadSafeFunction<std::nullptr_t, void, DrainQueue>;

// Wakes the JavaScript thread through the thread-safe function. The queue calls it with its
// lock held and never after Stop, so the function is never called once released.
class ThreadSafeWaker : public TaskQueue::Waker {
 public:
  explicit ThreadSafeWaker(WakeFunction function) : function_(function) {}
  bool Wake() override { return function_.NonBlockingCall() == napi_ok; }

 private:
  WakeFunction function_;
};

// The bridge; it owns the thread-safe function and aborts it when destroyed, which only
// destroy() does, after stopping the queue.
struct Bridge {
  Bridge(Napi::Env env, WakeFunction function)
      : env(env), javascript_thread(GetCurrentThreadId()), function(function), waker(function), queue(&waker) {}
  ~Bridge() { function.Abort(); }
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  const Napi::Env env;
  const DWORD javascript_thread;
  const WakeFunction function;
  ThreadSafeWaker waker;
  TaskQueue queue;
  int keep_alive = 0;  // JavaScript thread only
};

// The process-wide bridge (set on the JavaScript thread before any other thread can post,
// read by posters). Never destroyed by a static destructor: a host that exits without
// tearing the module down must not meet Node-API calls while the library unloads.
nbase::NoDestructor<std::unique_ptr<Bridge>> g_bridge;

Bridge* TheBridge() { return g_bridge->get(); }

void DrainQueue(Napi::Env env, Napi::Function, std::nullptr_t*, void*) {
  // A null environment: the function is being torn down; nothing may run.
  Bridge* bridge = TheBridge();
  if (static_cast<napi_env>(env) && bridge) bridge->queue.Drain();
}

}  // namespace

bool node_async_call::create(Napi::Env env) {
  if (TheBridge()) return true;
  WakeFunction function = WakeFunction::New(env, "snapwerk tasks", 0, 1);
  if (env.IsExceptionPending() || !static_cast<napi_threadsafe_function>(function)) return false;
  function.Unref(env);  // alive only while something is pending
  *g_bridge = std::make_unique<Bridge>(env, function);
  return true;
}

void node_async_call::destroy() {
  Bridge* bridge = TheBridge();
  if (!bridge) return;
  // Stop first, while the bridge is still the instance: no thread wakes the function after
  // this, and the queued tasks, destroyed unrun, release what they hold on this thread.
  bridge->queue.Stop();
  g_bridge->reset();
}

int node_async_call::post(Task task) {
  Bridge* bridge = TheBridge();
  return bridge ? bridge->queue.Post(std::move(task)) : -1;
}

void node_async_call::KeepLoopAlive(bool keep) {
  Bridge* bridge = TheBridge();
  if (!bridge) return;
  const int before = bridge->keep_alive;
  bridge->keep_alive += keep ? 1 : -1;
  if (bridge->keep_alive < 0) bridge->keep_alive = 0;
  if (before == 0 && bridge->keep_alive > 0) bridge->function.Ref(bridge->env);
  if (before > 0 && bridge->keep_alive == 0) bridge->function.Unref(bridge->env);
}

bool node_async_call::OnJavaScriptThread() {
  Bridge* bridge = TheBridge();
  return bridge && bridge->javascript_thread == GetCurrentThreadId();
}

}  // namespace node_util
