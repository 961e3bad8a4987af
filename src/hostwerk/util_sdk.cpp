// The hostwerk module: exports "UtilRegedit", "getUtilRegInstance", "UtilCommon",
// "getUtilCommInstance" and "InitLog", in this order.
#include <napi.h>

#include "cvlogger/cvlogger.h"
#include "util/func_callback_args_util.h"
#include "util/js_class.h"
#include "util_module/util_common.h"
#include "util_module/util_regedit.h"

namespace VodIdo {
namespace {

// InitLog(folder): sets the addon logger's folder and minimum level (hostwerk itself
// writes no entries).
Napi::Value InitLog(const Napi::CallbackInfo& info) {
  if (!CFuncCallbackArgsUtil::ArgsCheck(info, {ArgsString})) return Napi::Value();
  std::string folder;
  if (!CFuncCallbackArgsUtil::ValueToUtf8(info.Env(), info[0], &folder)) {
    CFuncCallbackArgsUtil::ThrowArgsError(CV_WFILE, L"VodIdo::InitLog", 81, info.Env(),
                                          L"Args Parse Error!");
    return Napi::Value();
  }
  SetLogFolder(folder.c_str());
  GetLogger().min_level = kLogWarning;
  return Napi::Value();
}

napi_value InitModule(napi_env env, napi_value exports) {
  if (!CUtilRegedit::InitJsClass(env, exports) || !CUtilCommon::InitJsClass(env, exports)) {
    return nullptr;
  }
  napi_value init_log = nullptr;
  if (napi_create_function(env, "InitLog", NAPI_AUTO_LENGTH, ModuleFunction<InitLog>, nullptr,
                           &init_log) != napi_ok ||
      napi_set_named_property(env, exports, "InitLog", init_log) != napi_ok) {
    return nullptr;
  }
  return exports;
}

}  // namespace
}  // namespace VodIdo

NAPI_MODULE(hostwerk, VodIdo::InitModule)
