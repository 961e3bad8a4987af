// What the crashwerk and hostwerk modules share besides their classes: a module-level
// function set on the exports, and the body of their InitLog(folder).
//
// Runs on the JavaScript thread while the module loads or inside the JavaScript call.
#ifndef CRASHWERK_UTIL_ADDON_MODULE_H_
#define CRASHWERK_UTIL_ADDON_MODULE_H_

#include <napi.h>

#include <cstdint>
#include <string>

#include "cvlogger/cvlogger.h"
#include "util/func_callback_args_util.h"

namespace VodIdo {

// Sets exports[name] to a new function calling `callback`; false when Node-API refused.
inline bool ExportFunction(napi_env env, napi_value exports, const char* name, napi_callback callback) {
  napi_value function = nullptr;
  return napi_create_function(env, name, NAPI_AUTO_LENGTH, callback, nullptr, &function) == napi_ok &&
         napi_set_named_property(env, exports, name, function) == napi_ok;
}

// InitLog(folder): the addon logger writes into `folder` and drops information entries.
// A folder without a string form throws "Args Parse Error!" naming `source` and `line`,
// the caller's own place.
inline Napi::Value InitAddonLog(const Napi::CallbackInfo& info, const wchar_t* source, std::uint32_t line) {
  if (!CFuncCallbackArgsUtil::ArgsCheck(info, {ArgsString})) return Napi::Value();
  std::string folder;
  if (!CFuncCallbackArgsUtil::ValueToUtf8(info.Env(), info[0], &folder)) {
    CFuncCallbackArgsUtil::ThrowArgsError(source, L"VodIdo::InitLog", line, info.Env(), L"Args Parse Error!");
    return Napi::Value();
  }
  SetLogFolder(folder.c_str());
  GetLogger().min_level = kLogWarning;
  return Napi::Value();
}

}  // namespace VodIdo

#endif  // CRASHWERK_UTIL_ADDON_MODULE_H_
