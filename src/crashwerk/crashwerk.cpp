// The crashwerk module: exports "ImDump", "getImDumpInstance" and "InitLog", in this order.
#include <napi.h>

#include "cvlogger/cvlogger.h"
#include "im_module/im_dump.h"
#include "util/func_callback_args_util.h"
#include "util/js_class.h"

namespace VodIdo {
namespace {

// InitLog(folder): the addon logger writes into `folder` and drops information entries.
Napi::Value InitLog(const Napi::CallbackInfo& info) {
  if (!CFuncCallbackArgsUtil::ArgsCheck(info, {ArgsString})) return Napi::Value();
  std::string folder;
  if (!CFuncCallbackArgsUtil::ValueToUtf8(info.Env(), info[0], &folder)) {
    CFuncCallbackArgsUtil::ThrowArgsError(CV_WFILE, L"VodIdo::InitLog", 80, info.Env(),
                                          L"Args Parse Error!");
    return Napi::Value();
  }
  SetLogFolder(folder.c_str());
  GetLogger().min_level = kLogWarning;
  return Napi::Value();
}

napi_value InitModule(napi_env env, napi_value exports) {
  if (!CImDump::InitJsClass(env, exports)) return nullptr;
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

NAPI_MODULE(crashwerk, VodIdo::InitModule)
