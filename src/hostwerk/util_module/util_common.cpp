#include "util_module/util_common.h"

#include <windows.h>
#include <dsrole.h>

#include <string>
#include <vector>

#include "cvlogger/cvlogger.h"
#include "util/func_callback_args_util.h"
#include "util/js_class.h"
#include "util_module/ansi_text.h"

namespace VodIdo {
namespace {

using ArgsUtil = CFuncCallbackArgsUtil;

// Releases what DsRoleGetPrimaryDomainInformation returned, when it returned something.
struct DomainInfoOwner {
  DSROLE_PRIMARY_DOMAIN_INFO_BASIC* info = nullptr;
  ~DomainInfoOwner() {
    if (info != nullptr) DsRoleFreeMemory(info);
  }
};

// The drive strings ("C:\" NUL "D:\" NUL ... NUL) as the system reports them now.
std::vector<char> LogicalDriveStrings(DWORD* length) {
  DWORD needed = GetLogicalDriveStringsW(0, nullptr);
  for (int attempt = 0; attempt < 3 && needed > 0; ++attempt) {
    std::vector<char> buffer(needed + 1, '\0');
    DWORD written = GetLogicalDriveStringsA(needed, buffer.data());
    if (written == 0) break;
    if (written < needed) {  // a drive may have come or gone between the two calls
      *length = written;
      return buffer;
    }
    needed = written + 1;
  }
  *length = 0;
  return {};
}

}  // namespace

bool CUtilCommon::InitJsClass(napi_env env, napi_value exports) {
  static const JsClassDescription description{"UtilCommon", "getUtilCommInstance", CV_WFILE,
                                L"VodIdo::CUtilCommon::CUtilCommonJs", 82};
  using Js = JsClass<CUtilCommon>;
  return Js::Define(env, exports, description,
                    {{"getLastInputDelta", Js::Method<&CUtilCommon::GetLastInputDelta>},
                     {"getDomainNameDns", Js::Method<&CUtilCommon::GetDomainNameDns>},
                     {"getDiskFreeSpaceBytes", Js::Method<&CUtilCommon::GetDiskFreeSpaceBytes>},
                     {"getAllDiskFixed", Js::Method<&CUtilCommon::GetAllDiskFixed>}});
}

Napi::Value CUtilCommon::GetLastInputDelta(CUtilCommon&, const Napi::CallbackInfo& info) {
  LASTINPUTINFO last = {};
  last.cbSize = sizeof(last);
  DWORD delta = 0;
  if (GetLastInputInfo(&last)) delta = GetTickCount() - last.dwTime;  // wraps like the tick count
  return Napi::Number::New(info.Env(), delta);
}

Napi::Value CUtilCommon::GetDomainNameDns(CUtilCommon&, const Napi::CallbackInfo& info) {
  DomainInfoOwner domain;
  std::string text;
  DWORD status = DsRoleGetPrimaryDomainInformation(nullptr, DsRolePrimaryDomainInfoBasic,
                                                   reinterpret_cast<PBYTE*>(&domain.info));
  if (status == ERROR_SUCCESS && domain.info != nullptr && domain.info->DomainNameDns != nullptr) {
    text = AnsiToUtf8(WideToAnsi(domain.info->DomainNameDns));
  }
  return Napi::String::New(info.Env(), text);
}

Napi::Value CUtilCommon::GetDiskFreeSpaceBytes(CUtilCommon&, const Napi::CallbackInfo& info) {
  if (!ArgsUtil::ArgsCheck(info, {ArgsString})) return Napi::Value();
  std::string path;
  if (!ArgsUtil::ValueToUtf8(info.Env(), info[0], &path)) {
    ArgsUtil::ThrowArgsError(CV_WFILE, L"VodIdo::CUtilCommon::GetDiskFreeSpaceBytes", 158,
                             info.Env(), L"Args Parse Error!");
    return Napi::Value();
  }
  std::wstring root = Utf8ToWide(path).substr(0, 3);  // the drive root, as in C:\ .
  ULARGE_INTEGER free_to_caller = {};
  GetDiskFreeSpaceExW(root.c_str(), &free_to_caller, nullptr, nullptr);
  return Napi::Number::New(info.Env(), static_cast<double>(free_to_caller.QuadPart));
}

Napi::Value CUtilCommon::GetAllDiskFixed(CUtilCommon&, const Napi::CallbackInfo& info) {
  if (!ArgsUtil::ArgsCheck(info, {})) return Napi::Value();
  DWORD length = 0;
  std::vector<char> drives = LogicalDriveStrings(&length);
  Napi::Array roots = Napi::Array::New(info.Env());
  uint32_t next = 0;
  const DWORD count = (length + 1) / 4;  // each drive string is "X:\" and its NUL
  for (DWORD i = 0; i < count; ++i) {
    const char* drive = drives.data() + 4 * i;
    char root[4] = {drive[0], ':', '\\', '\0'};
    ULARGE_INTEGER free_to_caller = {};
    if (GetDriveTypeA(drive) == DRIVE_FIXED &&
        GetDiskFreeSpaceExA(root, &free_to_caller, nullptr, nullptr)) {
      roots.Set(next++, Napi::String::New(info.Env(), root));
    }
  }
  return roots;
}

}  // namespace VodIdo
