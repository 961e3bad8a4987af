#include "im_module/im_dump.h"

#include <windows.h>

#include <string>

#include "cvlogger/cvlogger.h"
#include "im_module/crash_filter.h"
#include "im_module/dump_info.h"
#include "util/func_callback_args_util.h"
#include "util/js_class.h"
#include "util/scoped_win.h"

namespace VodIdo {
namespace {

constexpr wchar_t kSetDumpInfoDataFunction[] = L"VodIdo::CImDump::SetDumpInfoData";
constexpr wchar_t kGetDumpFileIdFunction[] = L"VodIdo::CImDump::GetDumpFileId";
constexpr std::uint32_t kDumpInfoLines[6] = {125, 133, 141, 149, 157, 165};
constexpr std::uint32_t kGetDumpFileIdLine = 202;

using ArgsUtil = CFuncCallbackArgsUtil;

// A dump file mapped read-only for one analysis.
class MappedFile {
 public:
  explicit MappedFile(const std::wstring& path)
      : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr)) {
    if (!file_) return;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file_.get(), &size) || size.HighPart != 0) return;
    mapping_.reset(CreateFileMappingW(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping_) return;
    view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
    size_ = static_cast<std::size_t>(size.LowPart);
  }

  bool valid() const { return view_.valid(); }
  const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(view_.get()); }
  std::size_t size() const { return size_; }

 private:
  UniqueFile file_;
  UniqueHandle mapping_;
  UniqueView view_;
  std::size_t size_ = 0;
};

}  // namespace

bool CImDump::InitJsClass(napi_env env, napi_value exports) {
  static const JsClassDescription description{"ImDump", "getImDumpInstance", CV_WFILE,
                                L"VodIdo::CImDump::CImDumpJs", 93};
  return JsClass<CImDump>::Define(
      env, exports, description,
      {{"setDumpInfoData", JsClass<CImDump>::Method<&CImDump::SetDumpInfoData>},
       {"initDumpListen", JsClass<CImDump>::Method<&CImDump::InitDumpListen>},
       {"getDumpFileId", JsClass<CImDump>::Method<&CImDump::GetDumpFileId>}});
}

Napi::Value CImDump::SetDumpInfoData(CImDump&, const Napi::CallbackInfo& info) {
  if (!ArgsUtil::ArgsCheck(info, {ArgsString, ArgsString, ArgsString, ArgsString, ArgsString,
                                  ArgsString})) {
    return Napi::Value();
  }
  std::string values[6];
  for (int i = 0; i < 6; ++i) {
    if (!ArgsUtil::ValueToUtf8(info.Env(), info[static_cast<std::size_t>(i)], &values[i])) {
      ArgsUtil::ThrowArgsError(CV_WFILE, kSetDumpInfoDataFunction, kDumpInfoLines[i], info.Env(),
                               L"Args Parse Error!");
      return Napi::Value();
    }
  }
  StoreDumpInfo(DumpInfo{values[0], values[1], values[2], values[3], values[4], values[5]});
  return Napi::Value();
}

Napi::Value CImDump::InitDumpListen(CImDump&, const Napi::CallbackInfo&) {
  InstallCrashFilter();
  return Napi::Value();
}

Napi::Value CImDump::GetDumpFileId(CImDump& self, const Napi::CallbackInfo& info) {
  if (!ArgsUtil::ArgsCheck(info, {ArgsString})) return Napi::Value();
  std::string path;
  if (!ArgsUtil::ValueToUtf8(info.Env(), info[0], &path)) {
    ArgsUtil::ThrowArgsError(CV_WFILE, kGetDumpFileIdFunction, kGetDumpFileIdLine, info.Env(),
                             L"Args Parse Error!");
    return Napi::Value();
  }
  if (path.empty()) return Napi::Value();
  MappedFile dump(Utf8ToWide(path));
  if (!dump.valid()) return Napi::Value();
  std::wstring id = AnalyzeDump(dump.data(), dump.size(), &self.analysis_);
  return Napi::String::New(info.Env(), WideToUtf8(id));
}

}  // namespace VodIdo
