// One call of an exported vendor function: applies an injected failure, keeps the
// calling thread's last error and writes the call's entry into the CallLog.
//
// Usage inside an export:
//   ApiCall call("SLDestroyClient", {JsonValue::Number(client)});
//   const bool ok = call.Run([&] { return Library::Instance().DestroyClient(client); });
//   return call.Result<SLBOOL>(ok);
// The body returns an SL_ERR_* code; exceptions never leave it (they become
// SL_ERR_INTERNAL), so no C++ exception reaches the library's callers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "call_log.h"

namespace slstub {

// Calling thread's last error (SLGetLastError / SLSetLastError).
int32_t LastError();
void SetLastError(int32_t code);

// Injected failures (SLStubFailCalls): the next `count` calls of `function` fail.
void InjectFailure(const std::string& function, int32_t error, uint32_t count);

class ApiCall {
 public:
  ApiCall(const char* function, std::initializer_list<JsonValue> args);
  ApiCall(const ApiCall&) = delete;
  ApiCall& operator=(const ApiCall&) = delete;

  // Runs the body unless a failure was injected; on failure sets the last error.
  // Returns true when the call succeeded.
  template <class Body>
  bool Run(Body&& body) noexcept {
    if (!injected_) {
      try {
        error_ = body();
      } catch (...) {
        error_ = 10;  // SL_ERR_INTERNAL
      }
    }
    if (error_ != 0) SetLastError(error_);
    return error_ == 0;
  }

  // Values that the library wrote through the caller's addresses.
  void Output(JsonValue value) { outputs_.push_back(std::move(value)); }

  template <class T>
  T Result(T value) noexcept {
    Record(JsonValue::Number(static_cast<int64_t>(value)));
    return value;
  }
  const char* TextResult(const char* value) noexcept {
    Record(JsonValue::Text(value));
    return value;
  }

 private:
  void Record(const JsonValue& result) noexcept;

  const char* function_;
  std::vector<JsonValue> args_;
  std::vector<JsonValue> outputs_;
  bool injected_ = false;
  int32_t error_ = 0;
};

}  // namespace slstub
