#include "base_callback.h"

#include <utility>

#include "base/util/string_util.h"
#include "node_async_call.h"
#include "post_release.h"

namespace node_util {

// The two references, and the bridge's hold on the event loop that comes with them. Made
// on the JavaScript thread; destroyed there they release both and let the loop go.
// Destroyed on another thread, which happens only when the bridge refused the task that
// would have carried them to the JavaScript thread (the host is tearing the module down),
// they are left to the environment: Node-API must not be called there.
class BaseCallback::References {
 public:
  References(Napi::FunctionReference function, Napi::ObjectReference receiver)
      : function_(std::move(function)), receiver_(std::move(receiver)) {
    node_async_call::KeepLoopAlive(true);
  }
  ~References() {
    if (node_async_call::OnJavaScriptThread()) {
      node_async_call::KeepLoopAlive(false);
      return;  // the members release the references
    }
    function_.SuppressDestruct();
    receiver_.SuppressDestruct();
  }
  References(const References&) = delete;
  References& operator=(const References&) = delete;

  Napi::Env Env() const { return function_.Env(); }
  Napi::Function Function() const { return function_.Value(); }
  // Undefined when no object was held.
  Napi::Value Receiver() const {
    return receiver_.IsEmpty() ? Env().Undefined() : Napi::Value(receiver_.Value());
  }

 private:
  Napi::FunctionReference function_;
  Napi::ObjectReference receiver_;
};

namespace {

// Not ours to handle: the host's uncaught-exception handling gets the pending exception,
// and the tasks after this one still run.
void ReportPendingException(Napi::Env env) {
  if (!env.IsExceptionPending()) return;
  Napi::Error error = env.GetAndClearPendingException();
  napi_fatal_exception(env, error.Value());
}

}  // namespace

std::shared_ptr<BaseCallback> BaseCallback::Create(const Napi::Function& function, const Napi::Value& receiver) {
  Napi::Env env = function.Env();
  Napi::FunctionReference function_ref = Napi::Persistent(function);
  if (function_ref.IsEmpty()) {
    if (env.IsExceptionPending()) env.GetAndClearPendingException();  // refused silently
    return nullptr;
  }
  Napi::ObjectReference receiver_ref;
  if (receiver.IsObject()) {
    receiver_ref = Napi::Persistent(receiver.As<Napi::Object>());
    if (env.IsExceptionPending()) env.GetAndClearPendingException();  // called with undefined
  }
  return std::make_shared<BaseCallback>(
      Key(), std::make_unique<References>(std::move(function_ref), std::move(receiver_ref)));
}

BaseCallback::BaseCallback(Key, std::unique_ptr<References> references) : references_(std::move(references)) {}

BaseCallback::~BaseCallback() {
  if (!references_ || node_async_call::OnJavaScriptThread()) return;
  // Not the JavaScript thread: the references travel there to be released. The JavaScript
  // thread may run the task before this thread leaves the post, so the task must be their
  // only owner: released here, they would keep the event loop alive for good.
  PostRelease(std::move(references_), node_async_call::post);
}

void BaseCallback::Invoke(bool ok, const std::wstring& text) {
  if (!references_) return;
  // Taken before the call: the call may throw, and a second delivery must find nothing.
  std::unique_ptr<References> references = std::move(references_);
  Napi::Env env = references->Env();
  Napi::HandleScope scope(env);
  Napi::Function function = references->Function();
  Napi::Value receiver = references->Receiver();
  Napi::Boolean ok_value = Napi::Boolean::New(env, ok);
  Napi::String text_value = Napi::String::New(env, nbase::UTF16ToUTF8(text));
  references.reset();  // released before the call; the values live on in the scope
  if (!env.IsExceptionPending() && !function.IsEmpty()) function.Call(receiver, {ok_value, text_value});
  ReportPendingException(env);
}

int PostBaseCallback(std::shared_ptr<BaseCallback> callback, bool ok, const std::wstring& text) {
  return node_async_call::post([callback = std::move(callback), ok, text] { InvokeBaseCallback(callback, ok, text); });
}

void InvokeBaseCallback(const std::shared_ptr<BaseCallback>& callback, bool ok, const std::wstring& text) {
  if (callback) callback->Invoke(ok, text);
}

}  // namespace node_util
