// node_util::BaseCallback: a JavaScript function and the receiver to call it on, as a capture
// request holds them until its result is known, and the two operations that deliver a
// capture's result to it.
//
// The function and the receiver are held as Node-API references, made on the JavaScript
// thread by Create and released on the JavaScript thread only: right after the call, or,
// when the last owner lets go elsewhere (the capture's UI thread dropping a refused
// request), by a task posted to the JavaScript thread. While references are held the
// bridge keeps the host's event loop alive, so a host waits for its capture's result.
// A BaseCallback is owned through shared pointers; any thread may copy or drop them.
#pragma once

#include <napi.h>

#include <memory>
#include <string>

namespace node_util {

class BaseCallback {
  struct Key {  // only Create makes one
    explicit Key() = default;
  };
  class References;

 public:
  // JavaScript thread. `receiver` may be any value; only an object is held (otherwise the
  // call gets undefined as `this`). Null, with nothing pending, when the function cannot be
  // referenced.
  static std::shared_ptr<BaseCallback> Create(const Napi::Function& function, const Napi::Value& receiver);

  BaseCallback(Key, std::unique_ptr<References> references);
  ~BaseCallback();
  BaseCallback(const BaseCallback&) = delete;
  BaseCallback& operator=(const BaseCallback&) = delete;

  // JavaScript thread: calls the function with (ok, text) once; later calls do nothing. An
  // exception the function throws goes to the host's uncaught-exception handling.
  void Invoke(bool ok, const std::wstring& text);

 private:
  std::unique_ptr<References> references_;  // null once the call was made
};

// Any thread: posts a task that calls `callback` with (ok, text) on the JavaScript thread.
// The result of the bridge's post (0 queued, -1 not).
int PostBaseCallback(std::shared_ptr<BaseCallback> callback, bool ok, const std::wstring& text);
// JavaScript thread.
void InvokeBaseCallback(const std::shared_ptr<BaseCallback>& callback, bool ok, const std::wstring& text);

}  // namespace node_util
