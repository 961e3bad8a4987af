// The vendor's error codes and descriptions, its language, and the global configuration.
#include "arg_reader.h"
#include "module_functions.h"
#include "slsdk.h"

namespace remowerk {

Napi::Value GetLastError(const Napi::CallbackInfo& info) {
  return Napi::Number::New(info.Env(), SLGetLastError());
}

Napi::Value SetLastError(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  int32_t code;
  if (!args.CountIs(1) || !args.Int32(0, &code)) return Napi::Value();
  return BoolResult(info.Env(), SLSetLastError(code));
}

Napi::Value GetErrorDesc(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  int32_t code;
  if (!args.CountIs(1) || !args.Int32(0, &code)) return Napi::Value();
  return TextResult(info.Env(), SLGetErrorDesc(code));
}

// Kept for the client's scripts; there is nothing to configure.
Napi::Value SetGlobalConfig(const Napi::CallbackInfo&) { return Napi::Value(); }

Napi::Value SetLanguage(const Napi::CallbackInfo& info) {
  ArgReader args(info);
  int32_t language;
  if (!args.CountIs(1) || !args.Int32(0, &language)) return Napi::Value();
  SLSetLanguage(language);
  return Napi::Value();
}

}  // namespace remowerk
