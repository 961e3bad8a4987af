#include "event_bridge.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "bridge_owner.h"
#include "callback_maps.h"
#include "handle_text.h"
#include "slsdk.h"
#include "trampolines.h"

namespace remowerk {
namespace {

// Wakes the JavaScript thread through a Node-API thread-safe function. The queue calls
// Wake under NodeLocker and only while open; Close takes the waker away under the same
// lock, so no thread can call a released function.
class ThreadSafeWaker : public Waker {
 public:
  explicit ThreadSafeWaker(napi_threadsafe_function function) : function_(function) {}
  void Wake() noexcept override {
    napi_call_threadsafe_function(function_, nullptr, napi_tsfn_nonblocking);
  }
  napi_threadsafe_function function() const { return function_; }

 private:
  napi_threadsafe_function function_;
};

// The open bridge (JavaScript thread only).
std::unique_ptr<ThreadSafeWaker> g_waker;
napi_env g_env = nullptr;
uint32_t g_bridge_changes = 0;  // counts opening and closing

// How many waiting events have their callbacks looked up under one hold of the lock.
constexpr size_t kLookupChunk = 64;

// Changes that make earlier callback lookups stale: a map changed, or the bridge closed
// or opened. Both happen on the JavaScript thread only.
uint32_t StateChanges() { return CallbackMapChanges() + g_bridge_changes; }

napi_value NoOp(napi_env, napi_callback_info) { return nullptr; }

void CallDispatch(napi_env env, napi_value, void*, void*) {
  if (env) DispatchEvents(env);  // null while the function is torn down
}

void CloseBridge();

void CloseOnTeardown(void*) { CloseBridge(); }

bool OpenBridge(napi_env env) {
  if (g_waker) return true;  // already open: not opened twice
  napi_value no_op = nullptr;
  napi_value name = nullptr;
  napi_threadsafe_function function = nullptr;
  if (napi_create_function(env, "remowerkEvents", NAPI_AUTO_LENGTH, NoOp, nullptr, &no_op) !=
          napi_ok ||
      napi_create_string_utf8(env, "remowerk events", NAPI_AUTO_LENGTH, &name) != napi_ok ||
      napi_create_threadsafe_function(env, no_op, nullptr, name, 0, 1, nullptr, nullptr,
                                      nullptr, CallDispatch, &function) != napi_ok) {
    return false;
  }
  g_waker = std::make_unique<ThreadSafeWaker>(function);
  g_env = env;
  ++g_bridge_changes;
  TheEventQueue().Open(g_waker.get());
  // Runs before the host tears down the thread-safe function (hooks run last-in first).
  napi_add_env_cleanup_hook(env, CloseOnTeardown, nullptr);
  return true;
}

void CloseBridge() {
  if (!g_waker) return;
  TheEventQueue().Close();  // from here on no vendor thread touches the function
  ++g_bridge_changes;
  napi_release_threadsafe_function(g_waker->function(), napi_tsfn_abort);
  g_waker.reset();
}

void CallCallback(napi_env env, napi_ref reference, size_t argc, const napi_value* argv) {
  napi_value function = nullptr;
  napi_value global = nullptr;
  napi_value result = nullptr;
  if (napi_get_reference_value(env, reference, &function) != napi_ok || !function ||
      napi_get_global(env, &global) != napi_ok) {
    return;
  }
  if (napi_call_function(env, global, function, argc, argv, &result) == napi_pending_exception) {
    // Reported like any uncaught exception; the events after it are still delivered.
    napi_value error = nullptr;
    if (napi_get_and_clear_last_exception(env, &error) == napi_ok) {
      napi_fatal_exception(env, error);
    }
  }
}

napi_value Int(napi_env env, int32_t value) {
  napi_value number = nullptr;
  napi_create_int32(env, value, &number);
  return number;
}

napi_value HandleText(napi_env env, uint32_t handle) {
  const std::string text = HandleToText(handle);
  napi_value string = nullptr;
  napi_create_string_latin1(env, text.data(), text.size(), &string);
  return string;
}

napi_value DataText(napi_env env, const SessionEventRecord& record) {
  napi_value string = nullptr;
  // Up to the first zero byte; the copy always ends in one.
  napi_create_string_utf8(env, record.data ? record.data.get() : "", NAPI_AUTO_LENGTH, &string);
  return string;
}

napi_ref FindCallback(const QueuedEvent& event) {
  switch (event.kind) {
    case kClientEvent:
      return ClientCallbackMap().Find(std::get<ClientEventRecord>(event.record).handle);
    case kRemoteEvent:
      return RemoteCallbackMap().Find(std::get<RemoteEventRecord>(event.record).handle);
    case kClientSessionEvent:
    case kRemoteSessionEvent: {
      const auto& record = std::get<SessionEventRecord>(event.record);
      const std::string key = SessionKey(record.owner, record.session);
      return event.kind == kClientSessionEvent ? ClientSessionCallbackMap().Find(key)
                                               : RemoteSessionCallbackMap().Find(key);
    }
  }
  return nullptr;
}

void Deliver(napi_env env, const QueuedEvent& event, napi_ref callback) {
  napi_handle_scope scope = nullptr;
  if (napi_open_handle_scope(env, &scope) != napi_ok) return;
  switch (event.kind) {
    case kClientEvent: {
      const auto& record = std::get<ClientEventRecord>(event.record);
      const napi_value argv[] = {HandleText(env, record.handle), Int(env, record.event)};
      CallCallback(env, callback, 2, argv);
      break;
    }
    case kRemoteEvent: {
      const auto& record = std::get<RemoteEventRecord>(event.record);
      const napi_value argv[] = {HandleText(env, record.handle), Int(env, record.first),
                                 Int(env, record.second)};
      CallCallback(env, callback, 3, argv);
      break;
    }
    case kClientSessionEvent:
    case kRemoteSessionEvent: {
      const auto& record = std::get<SessionEventRecord>(event.record);
      const napi_value argv[] = {Int(env, static_cast<int32_t>(record.session)),
                                 Int(env, record.event), DataText(env, record)};
      CallCallback(env, callback, 3, argv);
      break;
    }
  }
  napi_close_handle_scope(env, scope);
}

}  // namespace

void DispatchEvents(napi_env env) {
  EventQueue& queue = TheEventQueue();
  const uint32_t generation = queue.generation();
  std::deque<QueuedEvent> batch;
  napi_ref callbacks[kLookupChunk];
  while (queue.TakeAll(generation, &batch)) {
    while (!batch.empty()) {
      const size_t count = std::min(batch.size(), kLookupChunk);
      {
        // One hold of the lock (which the queue and the maps take again, re-entrantly)
        // for a chunk of lookups, so the vendor threads meet it rarely.
        NodeLock hold(TheNodeLocker());
        // A callback may have called uninitialize (and initialize again): the rest of
        // this batch belongs to the closed bridge and is dropped.
        if (!queue.IsOpen(generation)) return;
        for (size_t i = 0; i < count; ++i) callbacks[i] = FindCallback(batch[i]);
      }
      // A callback that changes a map or the bridge ends the chunk; the events after it
      // are looked up again.
      const uint32_t changes = StateChanges();
      for (size_t i = 0; i < count && StateChanges() == changes; ++i) {
        const QueuedEvent event = std::move(batch.front());
        batch.pop_front();
        if (callbacks[i]) Deliver(env, event, callbacks[i]);  // else nobody listens: dropped
      }
    }
  }
}

Napi::Value Initialize(const Napi::CallbackInfo& info) {
  if (!ClaimBridge(info.Env())) return RefuseForeignEnvironment(info.Env());
  const SLBOOL started = SLInitialize();
  OpenBridge(info.Env());
  return Napi::Boolean::New(info.Env(), started != 0);
}

Napi::Value Uninitialize(const Napi::CallbackInfo& info) {
  if (!ClaimBridge(info.Env())) return RefuseForeignEnvironment(info.Env());
  const SLBOOL stopped = SLUninitialize();
  if (g_waker) napi_remove_env_cleanup_hook(g_env, CloseOnTeardown, nullptr);
  CloseBridge();
  return Napi::Boolean::New(info.Env(), stopped != 0);
}

}  // namespace remowerk
