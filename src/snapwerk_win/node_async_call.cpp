#include "node_async_call.h"

#include <windows.h>

namespace node_util {

// Wakes the JavaScript thread through the thread-safe function. The queue calls it with its
// lock held and never after Stop, so the function is never called once released.
class node_async_call::ThreadSafeWaker : public TaskQueue::Waker {
 public:
  explicit ThreadSafeWaker(napi_threadsafe_function function) : function_(function) {}
  bool Wake() override {
    return napi_call_threadsafe_function(function_, nullptr, napi_tsfn_nonblocking) == napi_ok;
  }
  napi_threadsafe_function function() const { return function_; }

 private:
  napi_threadsafe_function function_;
};

namespace {

// The process-wide bridge (written on the JavaScript thread before any other thread can
// post, read by posters).
struct Bridge {
  napi_env env = nullptr;
  DWORD javascript_thread = 0;
  std::unique_ptr<TaskQueue::Waker> waker;
  std::unique_ptr<TaskQueue> queue;
  napi_threadsafe_function function = nullptr;
  int keep_alive = 0;  // JavaScript thread only
};

Bridge* g_bridge = nullptr;

napi_value NoOp(napi_env, napi_callback_info) { return nullptr; }

}  // namespace

bool node_async_call::create(napi_env env) {
  if (g_bridge) return true;
  napi_value no_op = nullptr;
  napi_value name = nullptr;
  napi_threadsafe_function function = nullptr;
  if (napi_create_function(env, "snapwerkTasks", NAPI_AUTO_LENGTH, NoOp, nullptr, &no_op) != napi_ok ||
      napi_create_string_utf8(env, "snapwerk tasks", NAPI_AUTO_LENGTH, &name) != napi_ok ||
      napi_create_threadsafe_function(env, no_op, nullptr, name, 0, 1, nullptr, nullptr, nullptr, on_async,
                                      &function) != napi_ok) {
    return false;
  }
  napi_unref_threadsafe_function(env, function);  // alive only while something is pending
  auto* bridge = new Bridge();
  bridge->env = env;
  bridge->javascript_thread = GetCurrentThreadId();
  bridge->function = function;
  bridge->waker = std::make_unique<ThreadSafeWaker>(function);
  bridge->queue = std::make_unique<TaskQueue>(bridge->waker.get());
  g_bridge = bridge;
  return true;
}

void node_async_call::destroy() {
  Bridge* bridge = g_bridge;
  if (!bridge) return;
  // Stop first: no thread wakes the function after this, and queued tasks go unrun.
  bridge->queue->Stop();
  napi_release_threadsafe_function(bridge->function, napi_tsfn_abort);
  g_bridge = nullptr;
  delete bridge;
}

int node_async_call::post(Task task) {
  Bridge* bridge = g_bridge;
  return bridge ? bridge->queue->Post(std::move(task)) : -1;
}

void node_async_call::on_async(napi_env env, napi_value, void*, void*) {
  // A null environment: the function is being torn down; nothing may run.
  if (env && g_bridge) g_bridge->queue->Drain();
}

void node_async_call::KeepLoopAlive(bool keep) {
  Bridge* bridge = g_bridge;
  if (!bridge) return;
  const int before = bridge->keep_alive;
  bridge->keep_alive += keep ? 1 : -1;
  if (bridge->keep_alive < 0) bridge->keep_alive = 0;
  if (before == 0 && bridge->keep_alive > 0) napi_ref_threadsafe_function(bridge->env, bridge->function);
  if (before > 0 && bridge->keep_alive == 0) napi_unref_threadsafe_function(bridge->env, bridge->function);
}

bool node_async_call::OnJavaScriptThread() {
  Bridge* bridge = g_bridge;
  return bridge && bridge->javascript_thread == GetCurrentThreadId();
}

napi_env node_async_call::Env() { return g_bridge ? g_bridge->env : nullptr; }

}  // namespace node_util
