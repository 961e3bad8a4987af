#include "base_callback.h"

#include "base/util/string_util.h"
#include "node_async_call.h"

namespace node_util {
namespace {

// Releases two references on the JavaScript thread and lets the event loop go.
void ReleaseOnJavaScriptThread(napi_env env, napi_ref function, napi_ref receiver) {
  if (function) napi_delete_reference(env, function);
  if (receiver) napi_delete_reference(env, receiver);
  node_async_call::KeepLoopAlive(false);
}

}  // namespace

std::shared_ptr<BaseCallback> BaseCallback::Create(napi_env env, napi_value function, napi_value receiver) {
  napi_ref function_ref = nullptr;
  if (napi_create_reference(env, function, 1, &function_ref) != napi_ok) return nullptr;
  napi_ref receiver_ref = nullptr;
  napi_valuetype kind = napi_undefined;
  if (receiver && napi_typeof(env, receiver, &kind) == napi_ok && (kind == napi_object || kind == napi_function)) {
    if (napi_create_reference(env, receiver, 1, &receiver_ref) != napi_ok) receiver_ref = nullptr;
  }
  node_async_call::KeepLoopAlive(true);
  return std::shared_ptr<BaseCallback>(new BaseCallback(env, function_ref, receiver_ref));
}

BaseCallback::BaseCallback(napi_env env, napi_ref function, napi_ref receiver)
    : env_(env), function_(function), receiver_(receiver) {}

BaseCallback::~BaseCallback() {
  if (!function_) return;
  if (node_async_call::OnJavaScriptThread()) {
    ReleaseReferences();
    return;
  }
  // Not the JavaScript thread: the references travel there to be released. When the bridge
  // is gone (the host is tearing the module down) they are left to the environment.
  napi_env env = env_;
  napi_ref function = function_;
  napi_ref receiver = receiver_;
  node_async_call::post([env, function, receiver] { ReleaseOnJavaScriptThread(env, function, receiver); });
}

void BaseCallback::ReleaseReferences() {
  if (!function_) return;
  ReleaseOnJavaScriptThread(env_, function_, receiver_);
  function_ = nullptr;
  receiver_ = nullptr;
}

void BaseCallback::Invoke(bool ok, const std::wstring& text) {
  if (!function_) return;
  napi_env env = env_;
  napi_handle_scope scope = nullptr;
  if (napi_open_handle_scope(env, &scope) != napi_ok) return;
  napi_value function = nullptr;
  napi_value receiver = nullptr;
  napi_value argv[2] = {};
  const std::string utf8 = nbase::UTF16ToUTF8(text);
  bool ready = napi_get_reference_value(env, function_, &function) == napi_ok && function &&
               napi_get_boolean(env, ok, &argv[0]) == napi_ok &&
               napi_create_string_utf8(env, utf8.data(), utf8.size(), &argv[1]) == napi_ok;
  if (ready && (!receiver_ || napi_get_reference_value(env, receiver_, &receiver) != napi_ok || !receiver)) {
    ready = napi_get_undefined(env, &receiver) == napi_ok;
  }
  // Released before the call: the call may throw, and a second delivery must find nothing.
  ReleaseReferences();
  if (ready) {
    napi_value result = nullptr;
    if (napi_call_function(env, receiver, function, 2, argv, &result) == napi_pending_exception) {
      // Not ours to handle: the host's uncaught-exception handling gets it, and the tasks
      // after this one still run.
      napi_value error = nullptr;
      if (napi_get_and_clear_last_exception(env, &error) == napi_ok) napi_fatal_exception(env, error);
    }
  }
  napi_close_handle_scope(env, scope);
}

int PostBaseCallback(std::shared_ptr<BaseCallback> callback, bool ok, const std::wstring& text) {
  return node_async_call::post([callback = std::move(callback), ok, text] { InvokeBaseCallback(callback, ok, text); });
}

void InvokeBaseCallback(const std::shared_ptr<BaseCallback>& callback, bool ok, const std::wstring& text) {
  if (callback) callback->Invoke(ok, text);
}

}  // namespace node_util
