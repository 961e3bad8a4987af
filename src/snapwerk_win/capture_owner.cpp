#include "capture_owner.h"

#include <mutex>

#include "base/memory/no_destructor.h"
#include "main_thread.h"
#include "node_async_call.h"

namespace Snapwerk {
namespace {

constexpr char kForeignEnvironment[] = "snapwerk: screen capture serves another JavaScript environment";

// Held while ownership is decided and while the owner lets go, so that an environment
// asking meanwhile waits for the UI thread to have ended.
struct Ownership {
  std::mutex lock;
  napi_env owner = nullptr;
};

Ownership& TheOwnership() {
  static nbase::NoDestructor<Ownership> ownership;
  return *ownership;
}

bool Refuse(Napi::Env env) {
  Napi::Error::New(env, kForeignEnvironment).ThrowAsJavaScriptException();
  return false;
}

// The owner's clean-up, on its JavaScript thread. The UI thread ends first (a capture still
// open ends with it), so that nothing posts to the bridge once it is shut; the results
// still queued are dropped with it.
void ReleaseOnTeardown(void*) {
  Ownership& ownership = TheOwnership();
  std::lock_guard<std::mutex> guard(ownership.lock);
  MainThreadObject().StopThread();
  node_util::node_async_call::destroy();
  ownership.owner = nullptr;
}

}  // namespace

bool ClaimCapture(Napi::Env env) {
  Ownership& ownership = TheOwnership();
  std::lock_guard<std::mutex> guard(ownership.lock);
  if (ownership.owner == env) return true;
  if (ownership.owner) return Refuse(env);
  if (!node_util::node_async_call::create(env)) return false;  // Node-API's error is pending
  // Added after the bridge's thread-safe function, so it runs before that function's own
  // clean-up (hooks run last-in first).
  if (napi_add_env_cleanup_hook(env, ReleaseOnTeardown, nullptr) != napi_ok) {
    node_util::node_async_call::destroy();  // without its clean-up no environment may own
    Napi::Error::New(env).ThrowAsJavaScriptException();
    return false;
  }
  ownership.owner = env;
  return true;
}

bool RefuseIfForeign(Napi::Env env) {
  Ownership& ownership = TheOwnership();
  std::lock_guard<std::mutex> guard(ownership.lock);
  return !ownership.owner || ownership.owner == env || Refuse(env);
}

}  // namespace Snapwerk
