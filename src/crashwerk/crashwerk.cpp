// The crashwerk module: exports "ImDump", "getImDumpInstance" and "InitLog", in this order.
#include <napi.h>

#include "cvlogger/cvlogger.h"
#include "im_module/im_dump.h"
#include "util/addon_module.h"
#include "util/js_class.h"

namespace VodIdo {
namespace {

Napi::Value InitLog(const Napi::CallbackInfo& info) { return InitAddonLog(info, CV_WFILE, 80); }

napi_value InitModule(napi_env env, napi_value exports) {
  if (!CImDump::InitJsClass(env, exports) ||
      !ExportFunction(env, exports, "InitLog", ModuleFunction<InitLog>)) {
    return nullptr;
  }
  return exports;
}

}  // namespace
}  // namespace VodIdo

NAPI_MODULE(crashwerk, VodIdo::InitModule)
