// ImDump: the JavaScript class of crashwerk. setDumpInfoData stores the crash information,
// initDumpListen installs the crash filter, getDumpFileId computes the crash identifier of
// a dump file.
//
// A CImDump belongs to its JavaScript object (deleted when that is collected) and keeps the
// results of its last analysis. All methods run on the JavaScript thread.
#ifndef CRASHWERK_IM_MODULE_IM_DUMP_H_
#define CRASHWERK_IM_MODULE_IM_DUMP_H_

#include <napi.h>

#include "im_module/dump_analyzer.h"

namespace VodIdo {

class CImDump {
 public:
  // Defines "ImDump" and "getImDumpInstance" on exports.
  static bool InitJsClass(napi_env env, napi_value exports);

  static Napi::Value SetDumpInfoData(CImDump& self, const Napi::CallbackInfo& info);
  static Napi::Value InitDumpListen(CImDump& self, const Napi::CallbackInfo& info);
  static Napi::Value GetDumpFileId(CImDump& self, const Napi::CallbackInfo& info);

 private:
  DumpAnalysis analysis_;  // exception code, frames and modules of the last analysis
};

}  // namespace VodIdo

#endif  // CRASHWERK_IM_MODULE_IM_DUMP_H_
