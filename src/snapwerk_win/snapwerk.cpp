// The snapwerk module: the client's screenshot tool. Registered with the host when the file
// is loaded; its four functions run on the host's JavaScript thread:
//   initCapture(themes, lang)              starts the UI thread with the skin folders;
//   startCapture(saveDir, sendInfo, cb)    opens a capture window there; cb(ok, path) later;
//   cleanupCapture()                       ends an open capture (cb(false, "")) and stops
//                                          the UI thread;
//   isCaptureTracking()                    whether a capture window is open.
// A wrong number of arguments throws a TypeError "参数数量错误"; an argument of the wrong
// kind makes the function return undefined without effect.
#include <node_api.h>

#include <memory>
#include <string>
#include <utility>

#include "base/thread/thread_registry.h"
#include "base/util/string_util.h"
#include "base_callback.h"
#include "capture_manager.h"
#include "main_thread.h"
#include "node_async_call.h"
#include "read_utf8_arg.h"

namespace {

constexpr char kArgumentCountError[] = "参数数量错误";

struct CallInfo {
  size_t argc = 0;
  napi_value argv[4] = {};
  napi_value receiver = nullptr;
};

CallInfo ReadCall(napi_env env, napi_callback_info info) {
  CallInfo call;
  call.argc = 4;
  if (napi_get_cb_info(env, info, &call.argc, call.argv, &call.receiver, nullptr) != napi_ok) call.argc = 0;
  return call;
}

bool CountIs(napi_env env, const CallInfo& call, size_t count) {
  if (call.argc == count) return true;
  napi_throw_type_error(env, nullptr, kArgumentCountError);
  return false;
}

bool ReadText(napi_env env, napi_value value, std::wstring* text) {
  std::string utf8;
  if (ReadUtf8Arg(env, value, &utf8) != 0) return false;
  *text = nbase::UTF8ToUTF16(utf8);
  return true;
}

// The first two arguments as texts; false (at the first that is not a string) otherwise.
bool ReadFirstTwoTexts(napi_env env, const CallInfo& call, std::wstring* first, std::wstring* second) {
  return ReadText(env, call.argv[0], first) && ReadText(env, call.argv[1], second);
}

napi_value InitCapture(napi_env env, napi_callback_info info) {
  const CallInfo call = ReadCall(env, info);
  if (!CountIs(env, call, 2)) return nullptr;
  std::wstring themes;
  std::wstring language;
  if (!ReadFirstTwoTexts(env, call, &themes, &language)) return nullptr;
  Snapwerk::CMainThread& thread = Snapwerk::MainThreadObject();
  // While the thread runs the new folders wait for its next start.
  thread.SetFolders(themes, language);
  thread.StartThread(&Snapwerk::MessageDispatcher());
  return nullptr;
}

napi_value StartCapture(napi_env env, napi_callback_info info) {
  const CallInfo call = ReadCall(env, info);
  if (!CountIs(env, call, 3)) return nullptr;
  std::wstring save_dir;
  std::wstring send_info;
  if (!ReadFirstTwoTexts(env, call, &save_dir, &send_info)) return nullptr;
  napi_valuetype kind = napi_undefined;
  if (napi_typeof(env, call.argv[2], &kind) != napi_ok || kind != napi_function) return nullptr;
  std::shared_ptr<node_util::BaseCallback> callback =
      node_util::BaseCallback::Create(env, call.argv[2], call.receiver);
  if (!callback) return nullptr;
  CaptureManager::Completion completion = [callback](bool ok, const std::wstring& path) {
    node_util::PostBaseCallback(callback, ok, path);
  };
  callback.reset();  // the completion holds it now
  // Dropped (and the callback released here) when no UI thread runs.
  nbase::ThreadRegistry::PostTaskToThread(
      Snapwerk::kCaptureUiThread,
      [completion = std::move(completion), save_dir = std::move(save_dir), send_info = std::move(send_info)]() mutable {
        CaptureManager::Instance().OpenCaptureWindow(std::move(completion), save_dir, send_info);
      });
  return nullptr;
}

napi_value CleanupCapture(napi_env env, napi_callback_info) {
  Snapwerk::CMainThread& thread = Snapwerk::MainThreadObject();
  if (!thread.IsRunning()) return nullptr;
  if (CaptureManager::Completion completion = CaptureManager::Instance().EndCapture()) {
    completion(false, std::wstring());  // posts: the callback runs on a later turn
  }
  thread.StopThread();
  return nullptr;
}

napi_value IsCaptureTracking(napi_env env, napi_callback_info info) {
  const CallInfo call = ReadCall(env, info);
  if (!CountIs(env, call, 0)) return nullptr;
  napi_value result = nullptr;
  napi_get_boolean(env, CaptureManager::Instance().IsCapturing(), &result);
  return result;
}

// The host tears the module's environment down (its exit): the UI thread ends first, so
// that nothing posts to the bridge once it is shut.
void Teardown(void*) {
  Snapwerk::MainThreadObject().StopThread();
  node_util::node_async_call::destroy();
}

napi_value InitModule(napi_env env, napi_value exports) {
  if (!node_util::node_async_call::create(env)) return nullptr;
  napi_add_env_cleanup_hook(env, Teardown, nullptr);
  const struct {
    const char* name;
    napi_callback callback;
  } functions[] = {
      {"initCapture", InitCapture},
      {"cleanupCapture", CleanupCapture},
      {"startCapture", StartCapture},
      {"isCaptureTracking", IsCaptureTracking},
  };
  for (const auto& function : functions) {
    napi_value value = nullptr;
    if (napi_create_function(env, function.name, NAPI_AUTO_LENGTH, function.callback, nullptr, &value) != napi_ok ||
        napi_set_named_property(env, exports, function.name, value) != napi_ok) {
      return nullptr;
    }
  }
  return exports;
}

}  // namespace

NAPI_MODULE(snapwerk, InitModule)
