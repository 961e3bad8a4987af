// UtilCommon: facts about the machine for the host script (idle time, DNS domain, free
// disk space, fixed drives). Stateless; every call asks the system afresh. System failures
// are not reported: they give 0, the empty string or leave a drive out. JavaScript thread.
#ifndef HOSTWERK_UTIL_MODULE_UTIL_COMMON_H_
#define HOSTWERK_UTIL_MODULE_UTIL_COMMON_H_

#include <napi.h>

namespace VodIdo {

class CUtilCommon {
 public:
  // Defines "UtilCommon" and "getUtilCommInstance" on exports.
  static bool InitJsClass(napi_env env, napi_value exports);

  static Napi::Value GetLastInputDelta(CUtilCommon& self, const Napi::CallbackInfo& info);
  static Napi::Value GetDomainNameDns(CUtilCommon& self, const Napi::CallbackInfo& info);
  static Napi::Value GetDiskFreeSpaceBytes(CUtilCommon& self, const Napi::CallbackInfo& info);
  static Napi::Value GetAllDiskFixed(CUtilCommon& self, const Napi::CallbackInfo& info);
};

}  // namespace VodIdo

#endif  // HOSTWERK_UTIL_MODULE_UTIL_COMMON_H_
