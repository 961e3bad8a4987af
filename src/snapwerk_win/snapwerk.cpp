// The snapwerk module: the client's screenshot tool. Registered with the host when the file
// is loaded; its four functions run on the host's JavaScript thread:
//   initCapture(themes, lang)              starts the UI thread with the skin folders;
//   startCapture(saveDir, sendInfo, cb)    opens a capture window there; cb(ok, path) later;
//   cleanupCapture()                       ends an open capture (cb(false, "")) and stops
//                                          the UI thread;
//   isCaptureTracking()                    whether a capture window is open.
// A wrong number of arguments throws a TypeError "参数数量错误"; an argument of the wrong
// kind makes the function return undefined without effect. Capture serves one JavaScript
// environment at a time (capture_owner.h): in another, initCapture, startCapture and
// cleanupCapture throw an Error.
#include <napi.h>

#include <memory>
#include <string>
#include <utility>

#include "base/thread/thread_registry.h"
#include "base/util/string_util.h"
#include "base_callback.h"
#include "capture_manager.h"
#include "capture_owner.h"
#include "main_thread.h"
#include "read_utf8_arg.h"

namespace {

constexpr char kArgumentCountError[] = "参数数量错误";

bool CountIs(const Napi::CallbackInfo& info, size_t count) {
  if (info.Length() == count) return true;
  Napi::TypeError::New(info.Env(), kArgumentCountError).ThrowAsJavaScriptException();
  return false;
}

bool ReadText(const Napi::Value& value, std::wstring* text) {
  std::string utf8;
  if (ReadUtf8Arg(value, &utf8) != 0) return false;
  *text = nbase::UTF8ToUTF16(utf8);
  return true;
}

// The first two arguments as texts; false (at the first that is not a string) otherwise.
bool ReadFirstTwoTexts(const Napi::CallbackInfo& info, std::wstring* first, std::wstring* second) {
  return ReadText(info[0], first) && ReadText(info[1], second);
}

Napi::Value InitCapture(const Napi::CallbackInfo& info) {
  if (!CountIs(info, 2)) return Napi::Value();
  std::wstring themes;
  std::wstring language;
  if (!ReadFirstTwoTexts(info, &themes, &language)) return Napi::Value();
  if (!Snapwerk::ClaimCapture(info.Env())) return Napi::Value();
  Snapwerk::CMainThread& thread = Snapwerk::MainThreadObject();
  // While the thread runs the new folders wait for its next start.
  thread.SetFolders(themes, language);
  thread.StartThread(&Snapwerk::MessageDispatcher());
  return Napi::Value();
}

Napi::Value StartCapture(const Napi::CallbackInfo& info) {
  if (!CountIs(info, 3)) return Napi::Value();
  std::wstring save_dir;
  std::wstring send_info;
  if (!ReadFirstTwoTexts(info, &save_dir, &send_info)) return Napi::Value();
  if (!info[2].IsFunction()) return Napi::Value();
  if (!Snapwerk::ClaimCapture(info.Env())) return Napi::Value();
  std::shared_ptr<node_util::BaseCallback> callback =
      node_util::BaseCallback::Create(info[2].As<Napi::Function>(), info.This());
  if (!callback) return Napi::Value();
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
  return Napi::Value();
}

Napi::Value CleanupCapture(const Napi::CallbackInfo& info) {
  // Without an owner no UI thread runs: nothing to end.
  if (!Snapwerk::RefuseIfForeign(info.Env())) return Napi::Value();
  Snapwerk::CMainThread& thread = Snapwerk::MainThreadObject();
  if (!thread.IsRunning()) return Napi::Value();
  if (CaptureManager::Completion completion = CaptureManager::Instance().EndCapture()) {
    completion(false, std::wstring());  // posts: the callback runs on a later turn
  }
  thread.StopThread();
  return Napi::Value();
}

Napi::Value IsCaptureTracking(const Napi::CallbackInfo& info) {
  if (!CountIs(info, 0)) return Napi::Value();
  return Napi::Boolean::New(info.Env(), CaptureManager::Instance().IsCapturing());
}

Napi::Object InitModule(Napi::Env env, Napi::Object exports) {
  const struct {
    const char* name;
    Napi::Function::Callback callback;
  } functions[] = {
      {"initCapture", InitCapture},
      {"cleanupCapture", CleanupCapture},
      {"startCapture", StartCapture},
      {"isCaptureTracking", IsCaptureTracking},
  };
  for (const auto& function : functions) {
    Napi::Function value = Napi::Function::New(env, function.callback, function.name);
    if (env.IsExceptionPending() || !exports.Set(function.name, value)) return Napi::Object();
  }
  return exports;
}

}  // namespace

NODE_API_MODULE(snapwerk, InitModule)
