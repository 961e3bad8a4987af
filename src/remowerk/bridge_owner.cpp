#include "bridge_owner.h"

#include <atomic>

#include "callback_maps.h"

namespace remowerk {
namespace {

std::atomic<napi_env> g_owner{nullptr};

// The owner's clean-up. Registered when the environment claims the bridge, so it runs
// after the clean-up of the bridge's thread-safe function and of the bridge itself, which
// are registered later (hooks run last-in first).
void ReleaseOnTeardown(void* arg) {
  napi_env env = static_cast<napi_env>(arg);
  ClientCallbackMap().Clear(env);
  RemoteCallbackMap().Clear(env);
  ClientSessionCallbackMap().Clear(env);
  RemoteSessionCallbackMap().Clear(env);
  g_owner.store(nullptr);
}

}  // namespace

bool ClaimBridge(napi_env env) {
  napi_env owner = nullptr;
  if (g_owner.compare_exchange_strong(owner, env)) {
    if (napi_add_env_cleanup_hook(env, ReleaseOnTeardown, env) != napi_ok) {
      g_owner.store(nullptr);  // without its clean-up no environment may own the bridge
      return false;
    }
    return true;
  }
  return owner == env;
}

bool OwnsBridge(napi_env env) { return g_owner.load() == env; }

Napi::Value RefuseForeignEnvironment(Napi::Env env) {
  Napi::Error::New(env, "remowerk: the event bridge serves another JavaScript environment")
      .ThrowAsJavaScriptException();
  return Napi::Value();
}

}  // namespace remowerk
