// A minimal addon that proves the shared addon build: it loads into a host of any name,
// registers its exports and calls back into Node-API.
#include <napi.h>

namespace {

Napi::Value NapiVersion(const Napi::CallbackInfo& info) {
  return Napi::Number::New(info.Env(), NAPI_VERSION);
}

Napi::Value Echo(const Napi::CallbackInfo& info) {
  if (info.Length() != 1 || !info[0].IsString()) {
    Napi::TypeError::New(info.Env(), "one string expected").ThrowAsJavaScriptException();
    return info.Env().Undefined();
  }
  return Napi::String::New(info.Env(), info[0].As<Napi::String>().Utf8Value());
}

Napi::Object InitModule(Napi::Env env, Napi::Object exports) {
  exports.Set("napiVersion", Napi::Function::New(env, NapiVersion, "napiVersion"));
  exports.Set("echo", Napi::Function::New(env, Echo, "echo"));
  return exports;
}

}  // namespace

NODE_API_MODULE(velmo_smoke_addon, InitModule)
