// The hostwerk module: exports "UtilRegedit", "getUtilRegInstance", "UtilCommon",
// "getUtilCommInstance" and "InitLog", in this order. hostwerk itself writes no log
// entries; InitLog only sets its logger's folder and minimum level.
#include <napi.h>

#include "cvlogger/cvlogger.h"
#include "util/addon_module.h"
#include "util/js_class.h"
#include "util_module/util_common.h"
#include "util_module/util_regedit.h"

namespace VodIdo {
namespace {

Napi::Value InitLog(const Napi::CallbackInfo& info) { return InitAddonLog(info, CV_WFILE, 81); }

napi_value InitModule(napi_env env, napi_value exports) {
  if (!CUtilRegedit::InitJsClass(env, exports) || !CUtilCommon::InitJsClass(env, exports) ||
      !ExportFunction(env, exports, "InitLog", ModuleFunction<InitLog>)) {
    return nullptr;
  }
  return exports;
}

}  // namespace
}  // namespace VodIdo

NAPI_MODULE(hostwerk, VodIdo::InitModule)
